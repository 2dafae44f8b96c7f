#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/readings/ReadingConversions.h"
#include "core/readings/ReadingSchedule.h"
#include "core/text/SavedText.h"

#include <cstdio>
#include <unistd.h>

namespace {

// A progress bar on standard error, only when a person watches it.
class ProgressBar {
public:
    explicit ProgressBar(long long total) : total_(total), shown_(::isatty(STDERR_FILENO)) {}
    ~ProgressBar() {
        if (shown_ && last_ >= 0)
            std::fputs("\n", stderr);
    }
    void progress(long long count) {
        const int twentieths = ReadingSchedule::twentieths(count, total_);
        if (!shown_ || twentieths == last_ || twentieths > 20)
            return;
        last_ = twentieths;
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

// The log table as the window would save it after a download: records laid out by the line
// rules, the chosen conversions applied, as plain text (column header first where the meter has
// one) or comma-delimited. What arrived before a failure is written out before the exit.
int Commands::log(CliLink& link, const LogOptions& options) {
    const auto meter = link.queryStatus();
    if (!meter)
        return link.failure();
    if (meter->numLogged == 0) {
        complain(QStringLiteral("no logged readings"));
        return Commands::writeOut(options.output, QString()) ? ExitCode::kDone
                                                             : ExitCode::kLinkFailed;
    }
    const QString header = meter->percentFormat ? meter->headerText : QString();
    ProgressBar bar(meter->numLogged);
    QObject::connect(&link.session(), &MeterSession::progress,
                     [&bar](long long count, long long) { bar.progress(count); });
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const MeterSession::LogResult result = link.session().downloadLog();
    if (options.archive) {
        const auto news = options.archive->logDownloaded(
            ArchiveRecorder::meterOf(*meter),
            ArchiveItem::block(ArchiveKind::kLog, link.state().portName, header, result.text,
                               started));
        if (news.archived)
            complain(
                QStringLiteral("Logged data: %1 records, %2 new").arg(news.total).arg(news.fresh));
    }
    const QString text = options.conversions.apply(result.text);
    const bool written = Commands::writeOut(
        options.output, SavedText::contents(text, options.commaDelimited,
                                            options.conversions.asterisks, false, header));
    if (result.end != LogTransfer::End::Complete) {
        complain(QStringLiteral("the download ended early; the records received are written"));
        return CliLink::failure(result.error);
    }
    return written ? ExitCode::kDone : ExitCode::kLinkFailed;
}
