/*
 * Creates the four operation handlers and wires every Display button and menu item, as well as the
 * three real-time timers, to them, and owns the Stop button. Stop has two paths. During a log
 * download it only asks the download to end, and LogDownload calls finishStop itself once its
 * session call returns. Otherwise it stops the timers and listening, sends "Z" for a log or listen
 * workspace, leaves the session ready and calls finishStop. LogDownload and RealTimeRun keep a
 * reference to this object so they can call back into Stop.
 */
#include "desktop/readings/ReadingCommands.h"

#include "core/settings/Settings.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/ListenMode.h"
#include "desktop/readings/LogDownload.h"
#include "desktop/readings/RealTimeRun.h"
#include "desktop/readings/RecordDownload.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/shell/Twips.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// connectControls runs only after all four handlers exist, since its lambdas dereference them.
ReadingCommands::ReadingCommands(const MeterServices& services, Exchange& exchange,
                                 InstrumentCommands& instrument)
    : QObject(&services.window), w_(services), exchange_(exchange), s_(services.state),
      log_(std::make_unique<LogDownload>(services, exchange, instrument, *this)),
      realTime_(std::make_unique<RealTimeRun>(services, exchange, instrument, *this)),
      records_(std::make_unique<RecordDownload>(services, exchange, instrument)),
      listen_(std::make_unique<ListenMode>(services, exchange)) {
    connectControls();
}

ReadingCommands::~ReadingCommands() = default;

void ReadingCommands::connectMenu(QAction* action, std::function<void()> run) {
    // checked is the state after Qt's toggle, so setting !checked brings back the earlier state.
    // For example, a cleared item that is clicked reports true, is set back to false, and the
    // operation then marks the display itself.
    connect(action, &QAction::triggered, this, [action, run](bool checked) {
        if (action->isCheckable())
            action->setChecked(!checked);
        run();
    });
}

void ReadingCommands::connectControls() {
    const MainControls& c = w_.controls;
    connect(c.cmdLoggedData, &QPushButton::clicked, this, [this] { log_->DownloadLog(); });
    connectMenu(c.mnuLog, [this] { log_->DownloadLog(); });
    connect(c.cmdCurrentData, &QPushButton::clicked, this,
            [this] { realTime_->cmdCurrentData_Click(); });
    connectMenu(c.mnuRealTime, [this] { realTime_->cmdCurrentData_Click(); });
    connect(c.cmdGLPData, &QPushButton::clicked, this, [this] { records_->DisplayGLP(); });
    connectMenu(c.mnuGLP, [this] { records_->DisplayGLP(); });
    // The button only clears the header, while the menu item also stops the voltage display first.
    connect(c.cmdMaxMin, &QPushButton::clicked, this, [this] {
        w_.controls.lblHeader->clear();
        records_->DisplayMaxMin();
    });
    connectMenu(c.mnuMaxMin, [this] {
        w_.shell.StopVoltageDisplay();
        w_.controls.lblHeader->clear();
        records_->DisplayMaxMin();
    });
    connect(c.cmdListen, &QPushButton::clicked, this, [this] { listen_->ListenForData(); });
    connectMenu(c.mnuListen, [this] { listen_->ListenForData(); });
    connect(c.cmdStopCurrentData, &QPushButton::clicked, this,
            &ReadingCommands::cmdStopCurrentData_Click);

    // Each RealTimeRun timer handler stops its own timer first, so every start of a timer gives
    // one call.
    connect(c.tmrRealTime, &QTimer::timeout, this, [this] { realTime_->tmrRealTime_Timer(); });
    connect(c.tmrLong, &QTimer::timeout, this, [this] { realTime_->tmrLong_Timer(); });
    connect(c.tmrDisplayInterval, &QTimer::timeout, this,
            [this] { realTime_->tmrDisplayInterval_Timer(); });
}

void ReadingCommands::cmdStopCurrentData_Click() {
    // running() is true only inside the download's session call, so this click is being handled
    // while that call is still in progress.
    if (log_->running()) {
        // The download ends at the next record and then finishes as Stop does.
        log_->requestStop();
        return;
    }
    const MainControls& c = w_.controls;
    // All three timers stop, so no reading, long wait or countdown fires after Stop.
    c.tmrRealTime->stop();
    c.tmrLong->stop();
    c.tmrDisplayInterval->stop();
    s_.runActive = false;
    // Nothing more is taken once Stop is pressed; a line without its CR is dropped.
    const bool listening = listen_->isListening();
    listen_->stopListening();
    // A log download or listening is told to stop ("Z"); every run leaves the session ready.
    const WorkspaceModel::Kind kind = w_.workspace.kind();
    const bool sendZ = kind == WorkspaceModel::Kind::Log || kind == WorkspaceModel::Kind::Listen;
    // For a real-time or any other workspace nothing is sent and written stays true. A session
    // that is closed, as after a lost meter, stays closed; any other state becomes Ready.
    const bool zWritten = w_.runner.call([sendZ](MeterSession& s) {
        const bool written = !sendZ || s.sendStop();
        if (s.state() != MeterSession::State::Closed)
            s.setState(MeterSession::State::Ready);
        return written;
    });
    finishStop(zWritten, listening);
}

// Reached from the Stop button and from LogDownload once a stopped download returns. Stop goes
// back to its usual place and the commands come back before the conversions are applied. The
// settings are saved only when the workspace holds real-time readings.
void ReadingCommands::finishStop(bool zWritten, bool wasListening) {
    const MainControls& c = w_.controls;
    setLeftTwips(c.cmdStopCurrentData, 3390);
    w_.shell.EnableCommandsAfterRun();
    w_.shell.ApplyDataConversions();
    if (w_.workspace.kind() == WorkspaceModel::Kind::RealTime)
        Settings::SaveSettings(s_, w_.prompts);
    if (wasListening)
        listen_->afterStop();
    // "Z" could not be written: the port has gone.
    if (!zWritten)
        exchange_.ShowCommError();
}
