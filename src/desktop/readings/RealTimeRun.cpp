/*
 * Real-time runs. cmdCurrentData_Click asks for the interval, then StartRealTimeRun prepares the
 * window and session through beginRun, starts the journal and archive once per run, and takes the
 * first reading. Each reading goes from GetCurrentDataReading to acceptReading, which builds the
 * numbered line, appends it and schedules the next reading: tmrRealTime for a near one, tmrLong to
 * look again at a far one, tmrDisplayInterval for the countdown. Every timer handler stops its
 * timer first. A Restart outcome sets restartRequested_, and then the loop in StartRealTimeRun or
 * tmrRealTime_Timer begins the run again while keeping the table and the journal.
 */
#include "desktop/readings/RealTimeRun.h"

#include "core/Prompts.h"
#include "core/readings/LineLayout.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/RealTimeLine.h"
#include "core/settings/Clock.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/instrument/IdentityView.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/readings/ReadingCommands.h"
#include "desktop/readings/RealTimeIntervalDialog.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/shell/Twips.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
constexpr int kStopLeft = 3390; // the place of cmdCurrentData
} // namespace

RealTimeRun::RealTimeRun(const MeterServices& services, Exchange& exchange,
                         InstrumentCommands& instrument, ReadingCommands& owner)
    : w_(services), exchange_(exchange), instrument_(instrument), s_(services.state),
      owner_(owner) {}

// Schedule times all come from this clock; the time printed on each line comes from wallNow
// instead.
double RealTimeRun::runClock() const {
    return w_.clock.nowSeconds();
}

QString RealTimeRun::countdownText(double seconds) {
    return QStringLiteral("Next  reading  will  occur  in  ") + QString::number(seconds) +
           QStringLiteral("  second(s)");
}

void RealTimeRun::cmdCurrentData_Click() {
    w_.shell.StopVoltageDisplay();
    w_.shell.PromptSaveAndClear(QStringLiteral("RealTime"));
    int seconds = 0;
    {
        // The dialog lives in a block, so it is destroyed before the run starts; a cancel leaves
        // runActive and logInterval unchanged.
        RealTimeIntervalDialog dialog(s_, w_.prompts, &w_.window);
        if (dialog.exec() != QDialog::Accepted)
            return;
        seconds = dialog.seconds();
    }
    s_.runActive = true;
    s_.logInterval = seconds;
    // Pending events, such as the repaint after the dialog closes, are handled before the first
    // reading is taken.
    QCoreApplication::processEvents();
    StartRealTimeRun();
}

void RealTimeRun::StartRealTimeRun() {
    // On the first pass restarting is false, so the journal and the archive heading begin. A
    // Restart outcome from the reading sets restartRequested_, and the loop prepares the run again
    // but skips both. The loop ends when no restart is asked for, when Stop has cleared runActive,
    // or when beginRun fails.
    do {
        // A restart goes on with the same run, and the same journal.
        const bool restarting = restartRequested_;
        restartRequested_ = false;
        if (!beginRun())
            return;
        if (!restarting) {
            w_.journal.beginRun(QStringLiteral("real-time"), s_.headerText);
            w_.archive.runStarted(ArchiveRecorder::meterOf(s_),
                                  ArchiveItem::heading(ArchiveKind::kRealTime, s_.portName,
                                                       s_.headerText, w_.clock.wallNow()));
        }
        GetCurrentDataReading();
    } while (restartRequested_ && s_.runActive);
}

bool RealTimeRun::beginRun() {
    const MainControls& c = w_.controls;
    // The view always mirrors workspaceText, so a continued table goes on from workspaceText.
    WorkspaceModel& workspace = w_.workspace;
    // On a restart the kind is still RealTime and the view holds lines, so the table goes on. For
    // example, after 12 readings the next one is numbered 13.
    const bool continueTable = workspace.kind() == WorkspaceModel::Kind::RealTime &&
                               !c.RichTextBox1->document()->isEmpty();
    if (!continueTable) {
        workspace.clear();
        c.RichTextBox1->clear();
        s_.readingNumber = 0;
    }
    // The status is queried before the session is put into real-time state; on a link failure the
    // run ends here and the commands come back.
    if (instrument_.QueryStatus().error == MeterSession::Error::LinkFailed) {
        s_.runActive = false;
        w_.shell.EnableCommandsAfterRun();
        exchange_.ShowCommError();
        return false;
    }
    w_.runner.call([](MeterSession& s) { s.setState(MeterSession::State::RealTime); });
    setLeftTwips(c.cmdStopCurrentData, kStopLeft);
    w_.shell.DisableCommandsForRun(CommandStates::Run::RealTime);
    workspace.setSaved(false);
    // Intervals under 3 s get this fixed message; longer ones get the countdown instead.
    if (s_.logInterval < 3)
        w_.shell.setMessage(QStringLiteral("Data logging in progress ..."));
    w_.shell.UncheckDisplayMenus();
    w_.shell.markDisplay(WorkspaceModel::Kind::RealTime);
    c.lblHeader->setText(s_.headerText);
    // Both are reset on every pass, restarts included, so the schedule counts from the new start
    // while readingNumber keeps counting.
    s_.lineCount = 0;
    s_.runStartTime = runClock();
    return true;
}

void RealTimeRun::GetCurrentDataReading() {
    const MainControls& c = w_.controls;
    if (s_.logInterval >= 3)
        w_.shell.setMessage(countdownText(s_.logInterval));
    const RealTimeReading::Result reading =
        w_.runner.call([](MeterSession& s) { return s.readRealTime(); });
    // The raw reply is kept even when the reading fails; acceptReading replaces it with the built
    // line.
    s_.dataLine = reading.reply;
    switch (reading.outcome) {
    case RealTimeReading::Outcome::LinkFailed:
        // Only the countdown stops; no next reading is scheduled, so tmrRealTime does not start
        // again.
        c.tmrDisplayInterval->stop();
        exchange_.ShowCommError();
        return;
    case RealTimeReading::Outcome::MeterError:
        // A meter error ends the run exactly as the Stop button does.
        owner_.cmdStopCurrentData_Click();
        return;
    case RealTimeReading::Outcome::Reading:
        acceptReading(reading.reply);
        return;
    case RealTimeReading::Outcome::Restart:
        // The timers stop here; the caller sees restartRequested_ and begins the run again.
        c.tmrRealTime->stop();
        c.tmrDisplayInterval->stop();
        restartRequested_ = true;
        return;
    case RealTimeReading::Outcome::MeterLost:
        RealTimeMeterLost();
        return;
    }
}

void RealTimeRun::acceptReading(const QString& reply) {
    const MainControls& c = w_.controls;
    RealTimeLine::Context context;
    context.layout = LineLayout::fromState(s_);
    context.logColumnKnown = s_.logColumnKnown;
    context.logColumnStart = s_.logColumnStart;
    context.logColumnWidth = s_.logColumnWidth;
    context.now = w_.clock.wallNow();
    // The number is committed only once the line is built, so a line that cannot be built leaves
    // readingNumber and lineCount unchanged.
    const int number = s_.readingNumber + 1;
    const auto line = RealTimeLine::build(reply, number, context);
    if (!line) {
        cannotKeepUp();
        return;
    }
    ++s_.lineCount;
    s_.readingNumber = number;
    s_.dataLine = *line;
    w_.workspace.append(*line + QLatin1Char('\n'), context.now.toMSecsSinceEpoch());

    // At the limit nothing is scheduled: no reading may start while the message is up.
    if (s_.lineCount >= kLineLimit) {
        c.tmrDisplayInterval->stop();
        w_.shell.setMessage(QString());
        w_.prompts.show(QStringLiteral("Log has reached 10,000 line maximum!"),
                        Prompts::Icon::Exclamation, Prompts::Buttons::Ok, true);
        owner_.cmdStopCurrentData_Click();
        return;
    }
    // The countdown is shown before the next reading is scheduled, and only for intervals of 3 s
    // or more.
    if (s_.logInterval >= 3)
        ShowCountdown();
    if (!ScheduleNextReading())
        cannotKeepUp();
}

bool RealTimeRun::ScheduleNextReading() {
    const MainControls& c = w_.controls;
    // Overdue makes the caller stop the run with the processor message. Now and Short start
    // tmrRealTime. Long starts tmrLong, whose handler calls this again, so a far reading is
    // approached in waits of kLongWaitMs until it becomes Short or Now.
    const double due = ReadingSchedule::dueTime(s_.runStartTime, s_.lineCount, s_.logInterval);
    const ReadingSchedule::Next next = ReadingSchedule::next(due, runClock());
    switch (next.kind) {
    case ReadingSchedule::Next::Kind::Overdue:
        return false;
    case ReadingSchedule::Next::Kind::Now:
        // Due this very moment: a zero-length timer takes it as soon as control returns to
        // the event loop, without nesting one reading inside another.
        c.tmrRealTime->start(0);
        return true;
    case ReadingSchedule::Next::Kind::Short:
        c.tmrRealTime->start(next.ms);
        return true;
    case ReadingSchedule::Next::Kind::Long:
        c.tmrLong->start(ReadingSchedule::kLongWaitMs);
        return true;
    }
    return false;
}

void RealTimeRun::ShowCountdown() {
    // When countdown.tick is set, tmrDisplayInterval calls this again, so the message is refreshed
    // until a countdown comes with no tick.
    const double due = ReadingSchedule::dueTime(s_.runStartTime, s_.lineCount, s_.logInterval);
    const ReadingSchedule::Countdown countdown = ReadingSchedule::countdown(due, runClock());
    w_.shell.setMessage(countdownText(countdown.secs));
    if (countdown.tick)
        w_.controls.tmrDisplayInterval->start(countdown.tickMs);
}

void RealTimeRun::cannotKeepUp() {
    // The countdown stops before the message, and the run then ends through Stop.
    w_.controls.tmrDisplayInterval->stop();
    exchange_.ShowCpuOverUse();
    owner_.cmdStopCurrentData_Click();
}

void RealTimeRun::RealTimeMeterLost() {
    const MainControls& c = w_.controls;
    c.tmrRealTime->stop();
    c.tmrDisplayInterval->stop();
    // The session is closed, and the identity fields, the logged count and the header are cleared,
    // so the meter has to be detected again. Stop's later session call leaves a closed session
    // closed.
    w_.runner.call([](MeterSession& s) { s.close(); });
    // The run is over; the workspace rules must see it so.
    s_.runActive = false;
    s_.modelCode.clear();
    s_.firmwareVersion.clear();
    s_.serialNumber.clear();
    s_.numLogged = 0;
    w_.identity.clear();
    c.lblHeader->hide();
    w_.shell.EnableCommandsAfterRun();
    // What was read stays and can be saved; the meter must be detected again.
    w_.shell.setLink(CommandStates::Link::MeterLost);
    w_.shell.ApplyDataConversions();
}

void RealTimeRun::tmrRealTime_Timer() {
    w_.controls.tmrRealTime->stop();
    // A tick that finds another exchange (or a link dialog) running waits for the next chance.
    if (exchange_.inProgress()) {
        w_.controls.tmrRealTime->start(50);
        return;
    }
    GetCurrentDataReading();
    // Here the loop in StartRealTimeRun is not running, so a restart asked for by this reading has
    // to be started from here.
    if (restartRequested_ && s_.runActive)
        StartRealTimeRun();
}

void RealTimeRun::tmrLong_Timer() {
    w_.controls.tmrLong->stop();
    // A far reading is measured again each time this fires; an overdue one stops the run.
    if (!ScheduleNextReading())
        cannotKeepUp();
}

void RealTimeRun::tmrDisplayInterval_Timer() {
    // Stopped first, so each start gives one refresh; ShowCountdown starts it again when needed.
    w_.controls.tmrDisplayInterval->stop();
    ShowCountdown();
}
