#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "cli/RunArchive.h"
#include "cli/RunWorkbook.h"
#include "core/readings/IntervalRule.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/RealTimeLine.h"
#include "core/settings/SystemClock.h"

#include <QThread>
#include <cstdio>

namespace {

// Sleeps until the monotonic time due, a fifth of a second at most at a time, so an interrupt
// is seen at once. False when interrupted.
bool sleepUntil(const Clock& clock, double due) {
    for (double rest = due - clock.nowSeconds(); rest > 0; rest = due - clock.nowSeconds()) {
        if (interrupted())
            return false;
        QThread::usleep(static_cast<unsigned long>(qMin(rest, 0.2) * 1e6));
    }
    return !interrupted();
}

int takeReadings(CliLink& link, int seconds, int count, RunArchive& run, RunWorkbook& book);

void print(const QString& line) {
    std::fputs((line + u'\n').toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}
} // namespace

// Timed real-time readings as the window takes them: the same minimum intervals, the schedule
// counted from the start of the run, one line per reading written and flushed as it arrives.
// Ctrl+C or SIGTERM ends the run between readings, as Stop does.
int Commands::read(CliLink& link, int intervalSeconds, int count, ArchiveRecorder* archive,
                   const QString& xlsx) {
    const auto meter = link.queryStatus();
    if (!meter)
        return link.failure();
    const IntervalRule::Result rule = IntervalRule::check(QString::number(intervalSeconds),
                                                          link.state().baudRate, meter->modelCode);
    if (!rule.accepted) {
        complain(rule.message);
        return ExitCode::kUsage;
    }
    if (meter->percentFormat && !meter->headerText.isEmpty())
        print(QString(meter->headerText).remove(u'\r'));
    catchInterrupts();
    const QString header = meter->percentFormat ? meter->headerText : QString();
    RunArchive run(archive, *meter, ArchiveKind::kRealTime, link.state().portName, header);
    RunWorkbook book(xlsx, ArchiveRecorder::meterOf(*meter), ArchiveKind::kRealTime,
                     link.state().portName, header);
    const int code = takeReadings(link, rule.seconds, count, run, book);
    return book.finish() ? code : ExitCode::kLinkFailed;
}

namespace {
// The readings of a run, until the count is reached, an interrupt or a failure.
int takeReadings(CliLink& link, int seconds, int count, RunArchive& run, RunWorkbook& book) {
    const MeterIdentity& meter = link.session().identity();
    SystemClock clock;
    double start = clock.nowSeconds();
    int lines = 0;
    for (int taken = 0; count <= 0 || taken < count;) {
        if (!sleepUntil(clock, ReadingSchedule::dueTime(start, lines, seconds)))
            return ExitCode::kDone;
        const RealTimeReading::Result reading = link.session().readRealTime();
        switch (reading.outcome) {
        case RealTimeReading::Outcome::Reading:
            break;
        case RealTimeReading::Outcome::Restart:
            start = clock.nowSeconds();
            lines = 0;
            continue;
        case RealTimeReading::Outcome::MeterError:
            complain(QStringLiteral("the meter answered \"ERROR\""));
            return ExitCode::kMeterError;
        case RealTimeReading::Outcome::MeterLost:
            complain(QStringLiteral("the meter stopped answering"));
            return ExitCode::kLinkFailed;
        case RealTimeReading::Outcome::LinkFailed:
            complain(QStringLiteral("the link to %1 failed").arg(link.state().portName));
            return ExitCode::kLinkFailed;
        }
        const RealTimeLine::Context context{meter.layout(), meter.logColumnKnown,
                                            meter.logColumnStart, meter.logColumnWidth,
                                            clock.wallNow()};
        const auto line = RealTimeLine::build(reading.reply, ++taken, context);
        if (!line) {
            complain(QStringLiteral("the meter's reply cannot be laid out as a reading"));
            return ExitCode::kLinkFailed;
        }
        print(QString(*line).remove(u'\r'));
        run.add(*line + u'\n', context.now.toMSecsSinceEpoch());
        book.add(*line + u'\n', context.now.toMSecsSinceEpoch());
        ++lines;
    }
    return ExitCode::kDone;
}
} // namespace
