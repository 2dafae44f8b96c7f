/*
 * Downloads the meter's logged readings and writes them as the log table. downloadLog takes the
 * meter's identity, header and reading count from a status query, feeds a progress bar from the
 * session's progress signal, archives the raw text and only then applies the conversions. log
 * writes whatever arrived, even after a failed transfer, and returns the download's failure code
 * ahead of the write's.
 */
#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/readings/ReadingConversions.h"
#include "core/readings/ReadingSchedule.h"
#include "core/text/SavedText.h"
#include "xlsx/ReadingWorkbook.h"

#include <cstdio>
#include <unistd.h>

namespace {

// A progress bar on standard error, only when a person watches it.
class ProgressBar {
public:
    // Drawn only when standard error is a terminal, so a redirected stream gets no carriage-return
    // clutter.
    explicit ProgressBar(long long total) : total_(total), shown_(::isatty(STDERR_FILENO)) {}
    ~ProgressBar() {
        if (shown_ && last_ >= 0)
            std::fputs("\n", stderr);
    }
    // Redraws only when the twentieths change; a value above 20 is not drawn, which keeps the bar
    // inside its 20-column field.
    void progress(long long count) {
        const int twentieths = ReadingSchedule::twentieths(count, total_);
        if (!shown_ || twentieths == last_ || twentieths > 20)
            return;
        last_ = twentieths;
        // The \r returns to the start of the line to overwrite the last bar; with twentieths 5,
        // count 100 and total 400 this prints the bracket, five # and 15 spaces, then 100/400.
        std::fprintf(stderr, "\r[%-20s] %lld/%lld", QByteArray(twentieths, '#').constData(), count,
                     total_);
        std::fflush(stderr);
    }

private:
    long long total_;
    bool shown_;
    int last_ = -1;
};

} // namespace

Commands::Download Commands::downloadLog(CliLink& link, const LogOptions& options) {
    Download d;
    const auto meter = link.queryStatus();
    if (!meter) {
        d.code = link.failure();
        return d;
    }
    d.meter = ArchiveRecorder::meterOf(*meter);
    d.header = meter->percentFormat ? meter->headerText : QString();
    // An empty log returns with the meter set, empty text and the default code, so the caller
    // still goes on to write.
    if (meter->numLogged == 0) {
        complain(QStringLiteral("no logged readings"));
        return d;
    }
    ProgressBar bar(meter->numLogged);
    QObject::connect(&link.session(), &MeterSession::progress,
                     [&bar](long long count, long long) { bar.progress(count); });
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const MeterSession::LogResult result = link.session().downloadLog();
    // The archive gets result.text before the conversions below, so it holds the text as the meter
    // sent it.
    if (options.archive) {
        const auto news = options.archive->logDownloaded(
            *d.meter, ArchiveItem::block(ArchiveKind::kLog, link.state().portName, d.header,
                                         result.text, started));
        if (news.archived)
            complain(
                QStringLiteral("Logged data: %1 records, %2 new").arg(news.total).arg(news.fresh));
    }
    d.text = options.conversions.apply(result.text);
    // A short transfer keeps the converted text it got; the code comes from the transfer's error.
    if (result.end != LogTransfer::End::Complete) {
        complain(QStringLiteral("the download ended early; the records received are written"));
        d.code = CliLink::failure(result.error);
    }
    return d;
}

// The log table as the window would save it after a download: records laid out by the line
// rules, the chosen conversions applied, as plain text (column header first where the meter has
// one), comma-delimited or an Excel workbook. What arrived before a failure is written out
// before the exit.
int Commands::log(CliLink& link, const LogOptions& options) {
    const Download d = downloadLog(link, options);
    if (!d.meter)
        return d.code;
    const bool written =
        options.xlsx
            ? Commands::writeWorkbook(options.output, {*d.meter, ArchiveKind::kLog,
                                                       ReadingTable::fromText(d.text, d.header)})
            : Commands::writeOut(options.output, SavedText::contents(d.text, options.commaDelimited,
                                                                     options.conversions.asterisks,
                                                                     false, d.header));
    // The download's failure code wins over the write's result; a failed write alone exits as
    // kLinkFailed.
    if (d.code != ExitCode::kDone)
        return d.code;
    return written ? ExitCode::kDone : ExitCode::kLinkFailed;
}
