/*
 * Handles the buttons, menu items and timer that change the meter's state. Each exchange runs
 * through w_.runner.call with a lambda on the MeterSession. A LinkFailed error from the meter
 * exchanges leads to exchange_.ShowCommError, and the voltage display is stopped before any other
 * command is sent. Erasing the log is the longest path: a status query, a check that something is
 * logged, and a confirmation dialog whose Yes runs archiveBeforeErase and then the erase itself.
 * The voltage display arms tmrDisplayVoltage at 1 ms; each tick sets it to 2000 ms and polls the
 * meter.
 */
#include "desktop/instrument/ControlCommands.h"

#include "core/instrument/MeterControl.h"
#include "core/readings/ReplyWords.h"
#include "core/settings/Clock.h"
#include "desktop/archive/ArchiveRunner.h"

#include "core/Prompts.h"
#include "core/instrument/ModelTable.h"
#include "desktop/instrument/IdentityView.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/instrument/LogEraseCheckDialog.h"
#include "desktop/link/Connection.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {
// The workspace control turns a CR into a line break; compare texts the way it shows them.
QString asShown(QString text) {
    // Every CR becomes a line break, so "a\r\nb" compares as "a\n\nb".
    return text.replace(u'\r', u'\n');
}
} // namespace

// The window is the parent, so these connections last as long as the main window.
ControlCommands::ControlCommands(const MeterServices& services, Exchange& exchange,
                                 InstrumentCommands& instrument, Connection& connection)
    : QObject(&services.window), w_(services), exchange_(exchange), instrument_(instrument),
      connection_(connection), s_(services.state) {
    const MainControls& c = w_.controls;
    connect(c.cmdStartStirring, &QPushButton::clicked, this,
            &ControlCommands::cmdStartStirring_Click);
    connect(c.cmdStopStirring, &QPushButton::clicked, this,
            &ControlCommands::cmdStopStirring_Click);
    connect(c.cmdEnableLogging, &QPushButton::clicked, this,
            &ControlCommands::cmdEnableLogging_Click);
    connect(c.cmdDisableLogging, &QPushButton::clicked, this,
            &ControlCommands::cmdDisableLogging_Click);
    connect(c.cmdK5Off, &QPushButton::clicked, this, &ControlCommands::cmdK5Off_Click);
    connect(c.cmdK5On, &QPushButton::clicked, this, &ControlCommands::cmdK5On_Click);
    connect(c.cmdEraseLog, &QPushButton::clicked, this, &ControlCommands::cmdEraseLog_Click);
    connect(c.mnuEraseLog, &QAction::triggered, this, &ControlCommands::cmdEraseLog_Click);
    connect(c.mnuVoltage, &QAction::triggered, this, &ControlCommands::mnuVoltage_Click);
    connect(c.tmrDisplayVoltage, &QTimer::timeout, this, &ControlCommands::tmrDisplayVoltage_Timer);
}

std::optional<QString> ControlCommands::runCommand(const QString& command) {
    w_.shell.StopVoltageDisplay();
    // Any error other than LinkFailed still returns the reply, so callers judge success from the
    // reply text itself.
    const auto result = w_.runner.call([&](MeterSession& s) { return s.command(command); });
    if (result.error != MeterSession::Error::LinkFailed)
        return result.reply;
    exchange_.ShowCommError();
    return std::nullopt;
}

void ControlCommands::cmdStartStirring_Click() {
    const auto reply = runCommand(QStringLiteral("?M"));
    if (!reply)
        return;
    // Both checks read the same reply, so a low battery is reported even when the stirrer did not
    // start.
    if (MeterControl::batteryTooLow(*reply))
        w_.prompts.show(QStringLiteral("Meter  battery  is  low!"), Prompts::Icon::Critical,
                        Prompts::Buttons::Ok);
    if (MeterControl::stirrerStarted(*reply))
        w_.shell.setMessage(QStringLiteral("Stirrer  started."));
}

void ControlCommands::cmdStopStirring_Click() {
    const auto reply = runCommand(QStringLiteral("?N"));
    if (reply && MeterControl::stirrerStopped(*reply))
        w_.shell.setMessage(QStringLiteral("Stirrer  stopped."));
}

void ControlCommands::cmdEnableLogging_Click() {
    // The logging command depends on the model code and the percent format, unlike the fixed
    // commands here.
    const auto reply = runCommand(modeltable::enableLoggingCommand(s_.modelCode, s_.percentFormat));
    if (reply && MeterControl::loggingStarted(*reply))
        w_.shell.setMessage(QStringLiteral("Logging  enabled."));
}

void ControlCommands::cmdDisableLogging_Click() {
    const auto reply = runCommand(QStringLiteral("?F"));
    if (reply && MeterControl::loggingStopped(*reply))
        w_.shell.setMessage(QStringLiteral("Logging  disabled."));
}

void ControlCommands::cmdK5Off_Click() {
    w_.shell.StopVoltageDisplay();
    w_.shell.setMessage(QStringLiteral("Shutting  down  meter ..."));
    // The session gives the shutdown's replies the long reply window.
    const auto result = w_.runner.call([](MeterSession& s) { return s.powerOff(); });
    if (result.error == MeterSession::Error::LinkFailed) {
        exchange_.ShowCommError();
        return;
    }
    // Only a reply that confirms power off changes the state; any other reply leaves the link as
    // it was.
    if (MeterControl::poweredOff(result.reply))
        enterShutdownState();
}

void ControlCommands::enterShutdownState() {
    w_.identity.clear();
    w_.shell.setMessage(QStringLiteral("Meter  has  been  shut  down."));
    // The session has closed the port; Power On and Detect Meter find the meter again.
    w_.shell.setLink(CommandStates::Link::ShutDown);
}

void ControlCommands::cmdK5On_Click() {
    // Voltage polls must not mix with the detection polls that follow.
    w_.controls.tmrDisplayVoltage->stop();
    connection_.ConnectMeter();
}

// A failed link and an unusable or ERROR status reply both stop here before the user is asked
// anything.
void ControlCommands::cmdEraseLog_Click() {
    w_.shell.StopVoltageDisplay();
    const MeterSession::StatusResult status = instrument_.QueryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        exchange_.ShowCommError();
        return;
    }
    if (replywords::unusable(status.lastReply) || replywords::has(status.replyText, "ERROR"))
        return;
    // s_.numLogged is read after the status query above.
    if (s_.numLogged == 0) {
        w_.prompts.show(QStringLiteral("No logged readings to erase!"), Prompts::Icon::Information,
                        Prompts::Buttons::Ok);
        return;
    }
    // The lambda holds the dialog by reference; that is only valid because exec() blocks until the
    // dialog closes. eraseConfirmed decides whether the dialog accepts or rejects.
    LogEraseCheckDialog dialog(&w_.window);
    connect(&dialog, &LogEraseCheckDialog::yesClicked, this,
            [this, &dialog] { eraseConfirmed(dialog); });
    dialog.exec();
}

// The -1 handed to archive.call marks "cannot say", which the code below treats as every logged
// reading missing.
bool ControlCommands::archiveBeforeErase() {
    if (!w_.archive.enabled())
        return true;
    const ArchiveMeter meter = ArchiveRecorder::meterOf(s_);
    const int logged = s_.numLogged;
    int missing =
        w_.archive.call([&](ArchiveRecorder& r) { return r.unarchivedInLog(meter, logged); }, -1);
    // An archive that cannot say holds none of them, as far as anyone knows.
    if (missing < 0)
        missing = s_.numLogged;
    // For example, 120 logged readings with 100 archived leaves 20 missing, and that number goes
    // into the prompt.
    if (missing == 0)
        return true;
    const Prompts::Answer answer = w_.prompts.show(
        QStringLiteral("%1 readings in the meter's log are not in the archive.  Download them "
                       "before erasing?")
            .arg(missing),
        Prompts::Icon::Question, Prompts::Buttons::YesNoCancel);
    // Yes goes on to download; No returns true and erases without downloading; Cancel returns
    // false.
    if (answer != Prompts::Answer::Yes)
        return answer == Prompts::Answer::No;
    // The time is taken before the download starts and is stored with the archived block.
    const QDateTime started = w_.clock.wallNow();
    const auto log = w_.runner.call([](MeterSession& s) { return s.downloadLog(); });
    if (log.end == LogTransfer::End::LinkFailed) {
        exchange_.ShowCommError();
        return false;
    }
    const ArchiveItem item =
        ArchiveItem::block(ArchiveKind::kLog, s_.portName, s_.headerText, log.text, started);
    const auto news =
        w_.archive.call([&](ArchiveRecorder& r) { return r.logDownloaded(meter, item); },
                        ArchiveRecorder::LogNews{});
    // An incomplete transfer or a refused archive entry blocks the erase, so logged readings are
    // never lost unarchived.
    if (log.end != LogTransfer::End::Complete || !news.archived) {
        w_.prompts.show(
            QStringLiteral("The log could not be archived whole, so it was not erased."),
            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return false;
    }
    return true;
}

void ControlCommands::eraseConfirmed(LogEraseCheckDialog& dialog) {
    if (!archiveBeforeErase()) {
        // reject() closes the confirmation dialog, so the erase is abandoned.
        dialog.reject();
        return;
    }
    const auto result = w_.runner.call([](MeterSession& s) { return s.eraseLog(); });
    if (result.error == MeterSession::Error::LinkFailed) {
        // The link is reset by frmCommError; asking again would only fail again.
        dialog.reject();
        exchange_.ShowCommError();
        return;
    }
    // The session counts the log empty now; the label followed.
    if (!MeterControl::logErased(result.reply))
        return;
    dialog.accept();
    // The archive is told the log is empty only after the meter has confirmed the erase.
    w_.archive.logErased(ArchiveRecorder::meterOf(s_));
    w_.prompts.show(QStringLiteral("Logged readings erased."), Prompts::Icon::None,
                    Prompts::Buttons::Ok);
}

void ControlCommands::mnuVoltage_Click() {
    const MainControls& c = w_.controls;
    // The workspace is offered for saving and cleared before it is given over to the voltage line.
    w_.shell.PromptSaveAndClear(QString());
    c.lblHeader->clear();
    w_.shell.UncheckDisplayMenus();
    w_.shell.markDisplay(WorkspaceModel::Kind::Voltage);
    w_.window.repaint();
    // Whatever the meter had pending is drained, so the first ?V reply is not mixed with older
    // output.
    w_.runner.call([](MeterSession& s) { s.drain(); });
    // The first reading follows at once, the next ones every two seconds.
    c.tmrDisplayVoltage->setInterval(1);
    c.tmrDisplayVoltage->start();
}

void ControlCommands::tmrDisplayVoltage_Timer() {
    const MainControls& c = w_.controls;
    // The 1 ms first interval is replaced here on every tick, so only the first tick comes at
    // once.
    c.tmrDisplayVoltage->setInterval(2000);
    // A tick inside another exchange's prompt, or while frmCommError is open, waits its turn.
    if (exchange_.inProgress())
        return;
    const auto result =
        w_.runner.call([](MeterSession& s) { return s.command(QStringLiteral("?V")); });
    if (result.error == MeterSession::Error::LinkFailed) {
        voltageLinkFailed();
        return;
    }
    // An unusable reply ends polling quietly, without frmCommError.
    if (!MeterControl::isUsable(result.reply)) {
        c.tmrDisplayVoltage->stop();
        return;
    }
    const QString line = MeterControl::voltageLine(result.reply);
    // An unchanged voltage leaves the workspace alone, so it does not flicker every 2 s.
    if (line != w_.workspace.text())
        w_.workspace.setText(line);
    // The shown control is compared in its own form, otherwise a CR would make it differ on every
    // tick and be rewritten.
    if (c.RichTextBox1->toPlainText() != asShown(line))
        c.RichTextBox1->setPlainText(line);
}

void ControlCommands::voltageLinkFailed() {
    // frmCommError resets the link whatever the user chooses; polling a closed or reconnecting
    // line would only raise the dialog again every two seconds.
    w_.controls.tmrDisplayVoltage->stop();
    exchange_.ShowCommError();
}
