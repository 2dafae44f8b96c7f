/*
 * Opens the configured port and detects the meter: ConnectMeter closes and reopens the port on the
 * session's thread and starts its detection polls, and a failed open brings a PortErrorDialog
 * whose choice retries, opens the port dialog or leaves the link unconnected. The session's
 * meterAnswered and detectionFailed signals only set pending_; handlePending acts on it once no
 * exchange or link dialog is running, and the runner's idle signal calls it again when that is
 * over. An answer leads to the status query, a failure to the communication-error dialog.
 */
#include "desktop/link/Connection.h"

#include "core/instrument/StatusQuery.h"

#include "core/link/PortList.h"
#include "core/link/PortProbe.h"
#include "core/settings/Settings.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/CommsPortDialog.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/PortErrorDialog.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QAction>
#include <QLabel>
#include <utility>

Connection::Connection(const MeterServices& services, Exchange& exchange,
                       InstrumentCommands& instrument)
    : QObject(&services.window), w_(services), exchange_(exchange), instrument_(instrument),
      s_(services.state), byIdFolder_(PortList::defaultByIdFolder()),
      trace_(services.runner, services.prompts, services.controls.mnuCommTrace) {
    const MainControls& c = w_.controls;
    MeterSession& session = w_.runner.session();
    connect(&session, &MeterSession::meterAnswered, this, &Connection::meterAnswered);
    connect(&session, &MeterSession::detectionFailed, this, &Connection::detectionFailed);
    connect(&w_.runner, &SessionRunner::idle, this, &Connection::handlePending);
    connect(c.mnuDetectMeter, &QAction::triggered, this, &Connection::ConnectMeter);
    // The voltage display is stopped before the port dialog opens.
    connect(c.mnuCommsPort, &QAction::triggered, this, [this] {
        w_.shell.StopVoltageDisplay();
        ShowCommsPortDialog();
    });
}

void Connection::ConnectMeter() {
    // Clears any answer or failure left from an earlier detection, so it is not acted on after the
    // reconnect.
    pending_ = Pending::None;
    w_.runner.call([](MeterSession& s) { s.close(); });
    w_.shell.setLink(CommandStates::Link::Searching);
    w_.shell.setMessage(QStringLiteral("Searching  for  meter  on  ") + s_.portName +
                        QStringLiteral("  at  ") + QString::number(s_.baudRate) +
                        QStringLiteral("  baud ..."));
    // The probe's outcome is used only to pick which error dialog a failed open shows.
    const PortProbe::Outcome probed = PortProbe::probe(s_.portName);
    const QString path = s_.portDevicePath;
    const qint32 baud = s_.baudRate;
    const qint32 opened = w_.runner.call([&](MeterSession& s) { return s.open(path, baud); });
    // Any non-zero result of open is taken as failure.
    if (opened != 0) {
        w_.shell.setMessage(QString());
        const auto kind = PortErrorDialog::kindOf(probed);
        PortErrorDialog::Choice choice = PortErrorDialog::Choice::Cancel;
        {
            PortErrorDialog dialog(kind, s_.portName, &w_.window);
            dialog.exec();
            choice = dialog.choice();
        }
        switch (choice) {
        case PortErrorDialog::Choice::Retry:
            // Each Retry that fails again nests another ConnectMeter and another dialog.
            ConnectMeter();
            break;
        case PortErrorDialog::Choice::Setup:
            ShowCommsPortDialog();
            break;
        case PortErrorDialog::Choice::Cancel:
            w_.shell.setLink(CommandStates::Link::Unconnected);
            break;
        }
        return;
    }
    const int interval = detectIntervalMs_;
    w_.runner.call([interval](MeterSession& s) { s.startDetecting(interval); });
}

void Connection::ShowCommsPortDialog() {
    QString port;
    qint32 baud = 0;
    {
        CommsPortDialog dialog(s_.portName, s_.baudRate, w_.prompts, byIdFolder_, &w_.window);
        // Cancelling leaves the settings as they were and does not reconnect.
        if (dialog.exec() != QDialog::Accepted)
            return;
        port = dialog.chosenPort();
        baud = dialog.chosenBaud();
    }
    Settings::SetPortName(s_, port);
    s_.baudRate = baud;
    // Saved before connecting, so a failed attempt still keeps the new port and speed.
    Settings::SaveSettings(s_, w_.prompts);
    ConnectMeter();
}

void Connection::meterAnswered() {
    pending_ = Pending::Answered;
    handlePending();
}

void Connection::detectionFailed() {
    pending_ = Pending::Failed;
    handlePending();
}

void Connection::handlePending() {
    if (pending_ == Pending::None || exchange_.inProgress())
        return;
    // Cleared before acting: the status query's own session calls emit idle, which re-enters
    // handlePending, and that call must find nothing pending.
    const Pending what = std::exchange(pending_, Pending::None);
    if (what == Pending::Failed) {
        exchange_.ShowCommError();
        return;
    }
    w_.shell.setMessage(QStringLiteral("Device  detected  on  ") + s_.portName +
                        QStringLiteral(" ..."));
    const MeterSession::StatusResult status = instrument_.QueryStatus();
    w_.shell.setMessage(QString());
    // Only a failed link brings the dialog; a reply with any other error is left to QueryStatus.
    if (status.error == MeterSession::Error::LinkFailed)
        exchange_.ShowCommError();
}
