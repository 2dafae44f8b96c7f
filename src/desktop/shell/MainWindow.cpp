/*
 * Builds the main window's controls, creates the session runner, archive, journal and command
 * objects in dependency order, and wires the workspace model's signals to the journal, the archive
 * and the view. start runs the launch steps in a fixed order: settings, serial buffer options,
 * archive state and recovery, then the meter connection. Which commands are enabled and visible
 * comes from CommandStates::compute over commandInputs_, which applyIdentity, setLink and the run
 * begin and end methods change before calling updateCommands. Closing goes through ExitProgram,
 * which is deferred while the session runner is busy until the runner signals idle.
 */
#include "desktop/shell/MainWindow.h"

#include "core/Prompts.h"
#include "core/link/SerialLine.h"
#include "core/settings/Clock.h"
#include "core/settings/Settings.h"
#include "core/settings/Version.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/archive/ArchiveSetupDialog.h"
#include "desktop/archive/ArchiveStatus.h"
#include "desktop/archive/ArchiveWindow.h"
#include "desktop/chart/ChartWindow.h"
#include "desktop/help/HelpCommands.h"
#include "desktop/instrument/ControlCommands.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Connection.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/readings/ReadingCommands.h"
#include "desktop/shell/Twips.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTimer>

MainWindow::MainWindow(const MainWindowServices& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    setObjectName(QStringLiteral("frmMain"));
    // Controls must exist first, since the journal and the services bundle take c_ and its header
    // label.
    buildControls();
    runner_ = std::make_unique<SessionRunner>(*services_.serial, clock(), prompts(), *this);
    archive_ = std::make_unique<ArchiveRunner>(*this, &clock());
    journal_ = std::make_unique<JournalKeeper>(state_, workspaceModel_, prompts(), clock(),
                                               c_.lblHeader, *this);
    // One services bundle is shared by Exchange and the command classes; it holds references, so
    // runner_, journal_ and archive_ must already be constructed.
    const MeterServices meter{state_, workspaceModel_, c_,        *runner_,      prompts(), clock(),
                              *this,  *journal_,       *archive_, identityView_, *this};
    exchange_ = std::make_unique<Exchange>(meter);
    MeterSession& session = runner_->session();
    connect(&session, &MeterSession::identityChanged, this, &MainWindow::applyIdentity);
    connect(&session, &MeterSession::progressEnded, this, [this] { exchange_->endProgress(); });
    connect(&session, &MeterSession::linkWasReset, this, [this] { exchange_->linkReset(); });
    // Keeps the display menu's check marks in step with the workspace kind: only the item matching
    // the new kind is checked, so Kind::None unchecks all six.
    connect(&workspaceModel_, &WorkspaceModel::kindChanged, this,
            [this](WorkspaceModel::Kind kind) {
                using Kind = WorkspaceModel::Kind;
                const std::pair<QAction*, Kind> marks[] = {
                    {c_.mnuRealTime, Kind::RealTime}, {c_.mnuLog, Kind::Log},
                    {c_.mnuGLP, Kind::Glp},           {c_.mnuVoltage, Kind::Voltage},
                    {c_.mnuMaxMin, Kind::MaxMin},     {c_.mnuListen, Kind::Listen}};
                for (const auto& [item, itsKind] : marks)
                    item->setChecked(itsKind == kind);
            });
    // A close that was asked for while the runner was busy is carried out as soon as the runner
    // reports idle.
    connect(runner_.get(), &SessionRunner::idle, this, [this] {
        if (exitPending_)
            ExitProgram();
    });
    // Exchange and instrument_ must exist before Connection, ControlCommands and ReadingCommands,
    // which take them by reference.
    instrument_ = std::make_unique<InstrumentCommands>(meter);
    connection_ = std::make_unique<Connection>(meter, *exchange_, *instrument_);
    connect(exchange_.get(), &Exchange::reconnectWanted, connection_.get(),
            &Connection::ConnectMeter);
    connect(exchange_.get(), &Exchange::portSetupWanted, connection_.get(),
            &Connection::ShowCommsPortDialog);
    control_ = std::make_unique<ControlCommands>(meter, *exchange_, *instrument_, *connection_);
    readings_ = std::make_unique<ReadingCommands>(meter, *exchange_, *instrument_);
    workspace_ = std::make_unique<WorkspaceCommands>(
        WorkspaceServices{state_, workspaceModel_, c_, prompts(), dialogs(), *this, *journal_,
                          *archive_, dataFolder_, *this});
    help_ = std::make_unique<HelpCommands>(c_, state_, prompts(), dialogs(), *this, this);
    connect(this, &MainWindow::resized, workspace_.get(), &WorkspaceCommands::windowResized);
    connect(c_.mnuExit, &QAction::triggered, this, &MainWindow::ExitProgram);
    // Lines appended to the workspace go to the journal first, then to the view: whatever the
    // window shows is on its way to the disk already.
    connect(&workspaceModel_, &WorkspaceModel::appended, journal_.get(), &JournalKeeper::lineAdded);
    connect(&workspaceModel_, &WorkspaceModel::appended, this,
            [this](const QString& text, qint64 arrivalMs) {
                // An arrival time of kUnknown falls back to the current wall-clock time, so the
                // archive always receives a timestamp.
                const qint64 arrived = arrivalMs == WorkspaceModel::kUnknown
                                           ? clock().wallNow().toMSecsSinceEpoch()
                                           : arrivalMs;
                archive_->runText(text, arrived);
            });
    // Qt calls slots in connection order, so connecting the view last puts it after the journal
    // and the archive, as the comment above requires.
    connect(&workspaceModel_, &WorkspaceModel::appended, this, &MainWindow::showAppended);
    connect(archive_.get(), &ArchiveRunner::unavailable, this, [this](const QString& message) {
        prompts().show(message, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    });
    connect(c_.mnuArchive, &QAction::triggered, this, [this] {
        StopVoltageDisplay();
        ArchiveWindow window(*archive_, workspaceModel_, c_, *this, prompts(), this);
        window.exec();
    });
    new ArchiveStatus(*archive_, *this, dialogs());
    connect(c_.mnuArchiveSetup, &QAction::triggered, this, [this] {
        StopVoltageDisplay();
        ArchiveSetupDialog setup(*archive_, dialogs(), this);
        setup.exec();
    });
    connect(c_.mnuArchiveReadings, &QAction::toggled, this, [this](bool on) {
        Settings::SetArchiveEnabled(on);
        // The switch itself is on the audit trail, switched off as the last thing archived.
        const auto note = [this](const QString& event) {
            archive_->recordEvent({}, event, QString());
        };
        // Switching off records the event while archiving is still on, and switching on records it
        // after enabling, so both events reach the archive.
        if (!on)
            note(QStringLiteral("archiving switched off"));
        archive_->setEnabled(on);
        if (on)
            note(QStringLiteral("archiving switched on"));
    });
    connect(c_.cmdChart, &QPushButton::clicked, this, &MainWindow::ShowChart);
    // Not a menu item: every menu is disabled while a run goes on.
    auto* chartKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+T")), this);
    connect(chartKey, &QShortcut::activated, this, &MainWindow::ShowChart);
    connect(c_.mnuWizard, &QAction::triggered, this, [this] {
        StopVoltageDisplay();
        RunSetupWizard();
    });
}

MainWindow::~MainWindow() {
    // The command classes are QObject children too; release them while the window still exists.
    journal_.reset();
    // Released in roughly reverse order of construction, so objects holding references to
    // exchange_, runner_ or archive_ go before those objects.
    help_.reset();
    workspace_.reset();
    readings_.reset();
    control_.reset();
    connection_.reset();
    instrument_.reset();
    exchange_.reset();
    runner_.reset();
    archive_.reset();
}

void MainWindow::start() {
    setWindowTitle(
        QStringLiteral("  Telvio  v%1.%2").arg(telvio::kVersionMajor).arg(telvio::kVersionMinor));
    placeWindow();
    show();
    state_.numLogged = 0;
    dataFolder_ = Settings::EnsureDataFolder(
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    bool firstRun = false;
    // LoadSettings sets firstRun; the wizard runs only then, before the port options are set and
    // the meter is looked for.
    Settings::LoadSettings(state_, prompts(), &firstRun);
    if (firstRun)
        RunSetupWizard();
    // The port's buffer options are applied through the runner before ConnectMeter makes its first
    // attempt.
    runner_->call([](MeterSession& s) {
        s.line().setOption(SerialLine::kOptionBufferSetup, 1);
        s.line().setOption(SerialLine::kOptionReadBuffer, 50);
    });
    connection().trace().resume();
    {
        // Blocking signals keeps the toggled handler from writing the setting back and from
        // recording a switch-on event at startup; the archive is enabled directly on the next line
        // instead.
        const QSignalBlocker quiet(c_.mnuArchiveReadings);
        c_.mnuArchiveReadings->setChecked(Settings::ArchiveEnabled());
    }
    archive_->setEnabled(c_.mnuArchiveReadings->isChecked());
    archive_->setServer(Settings::ArchiveLocation().serverInUse());
    // What a program that was killed left waiting goes in now, not at the first download.
    archive_->post([](ArchiveRecorder& r) { r.retry(); });
    journal().offerRecovery();
    // Connecting comes last, once settings, the archive and journal recovery are ready.
    connection().ConnectMeter();
}

void MainWindow::placeWindow() {
    // Falls back to the primary screen before the window has one; with no screen at all the
    // geometry is left as it is.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The window is inset 1000 twips from the top-left corner and made 3000 twips smaller than the
    // screen in each direction; qMax keeps it at least 100 pixels on small screens.
    const int margin = twipsToPixels(1000);
    const int width = area.width() - twipsToPixels(3000);
    const int height = area.height() - twipsToPixels(3000);
    resize(qMax(width, 100), qMax(height, 100));
    move(area.left() + margin, area.top() + margin);
}

void MainWindow::ShowChart() {
    // The chart window is created once, on first use, as a child of this window, and after that it
    // is only shown and raised.
    if (!chart_)
        chart_ = new ChartWindow(
            {workspaceModel_, state_, clock(), prompts(), dialogs(), dataFolder_}, this);
    chart_->show();
    chart_->raise();
    chart_->activateWindow();
}

QString MainWindow::dataFolder() const {
    return dataFolder_;
}

void MainWindow::applyIdentity(const MeterIdentity& m) {
    AppState& s = state_;
    s.modelCode = m.modelCode;
    s.serialNumber = m.serialNumber;
    s.firmwareVersion = m.firmwareVersion;
    s.numLogged = m.numLogged;
    s.replyTail = m.replyTail;
    s.capabilityText = m.capabilityText;
    s.percentFormat = m.percentFormat;
    s.hasLog = m.hasLog;
    s.hasGLP = m.hasGLP;
    s.canAutoLog = m.canAutoLog;
    s.canStir = m.canStir;
    s.isK5Family = m.isK5Family;
    s.hasMaxMin = m.hasMaxMin;
    s.headerText = m.headerText;
    s.positionText = m.positionText;
    s.logColumnStart = m.logColumnStart;
    s.logColumnWidth = m.logColumnWidth;
    s.logColumnKnown = m.logColumnKnown;
    identityView_.show(m);
    CommandStates::Inputs& in = commandInputs_;
    // Every identity field goes into AppState even for an unusable status, but only a usable
    // format updates the capabilities that the command states use, so the last known meter's
    // commands stay as they were.
    if (m.format != StatusReply::Format::Unusable) {
        in.known = true;
        in.meter = m;
    }
    updateCommands();
}

void MainWindow::ApplyDataConversions() {
    workspace().ApplyDataConversions();
}

void MainWindow::setMessage(const QString& text) {
    c_.lblMessage->setText(text);
    // repaint draws the label at once, since callers set it just before blocking work such as a
    // record download.
    c_.lblMessage->repaint();
}

QPrinter& MainWindow::printer() {
    // The printer is created on first request and kept for the window's lifetime, so its settings
    // persist between prints.
    if (!printer_)
        printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A close event is accepted only once ExitProgram has set exiting_; otherwise it is refused,
    // and ExitProgram ends the program itself, either now or, while the runner is busy, when it
    // signals idle.
    if (exiting_) {
        event->accept();
        return;
    }
    event->ignore();
    if (runner_->busy())
        exitPending_ = true;
    else
        ExitProgram();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    emit resized();
}

void MainWindow::ExitProgram() {
    // Guards against a second exit, for example from the idle signal after the menu already
    // exited.
    if (exiting_)
        return;
    // An empty mode makes any unsaved listened or real-time data prompt for saving before anything
    // shuts down.
    PromptSaveAndClear(QString());
    exiting_ = true;
    exitPending_ = false;
    runner_->call([](MeterSession& s) { s.close(); });
    // Timers are stopped after the session closes, so no later tick reaches the closed port.
    for (QTimer* t : {c_.tmrDisplayVoltage, c_.tmrRealTime, c_.tmrLong, c_.tmrDisplayInterval})
        t->stop();
    if (chart_)
        chart_->hide();
    // When endProgram is set it replaces the default hide and application exit.
    if (endProgram) {
        endProgram();
        return;
    }
    hide();
    QCoreApplication::exit(0);
}

void MainWindow::RunSetupWizard() {
    const auto answer = prompts().show(
        QStringLiteral("Welcome to Telvio setup wizard.  Would you like to continue?\r\n\r\n"),
        Prompts::Icon::Question, Prompts::Buttons::YesNo);
    if (answer != Prompts::Answer::Yes)
        return;
    workspace().ShowFormatDialog();
    connection().ShowCommsPortDialog();
    prompts().show(QStringLiteral("Telvio is configured.\r\n"), Prompts::Icon::Information,
                   Prompts::Buttons::Ok);
}

void MainWindow::StopVoltageDisplay() {
    // The workspace is cleared only while the voltage timer runs: the voltage display's text is
    // discarded, not offered for saving.
    if (!c_.tmrDisplayVoltage->isActive())
        return;
    c_.tmrDisplayVoltage->stop();
    workspaceModel_.clear();
    c_.RichTextBox1->clear();
}

// Only listened and real-time data ask for a save, and not when the caller starts the same kind of
// run. For example, mode "Listen" with listened data returns false, so that data is kept and
// continued, while mode "RealTime" with listened data returns true.
bool MainWindow::NeedsSavePrompt(const QString& mode) const {
    if (c_.RichTextBox1->document()->isEmpty() || workspaceModel_.saved())
        return false;
    const bool listen = workspaceModel_.kind() == WorkspaceModel::Kind::Listen;
    const bool realTime = workspaceModel_.kind() == WorkspaceModel::Kind::RealTime;
    if (!listen && !realTime)
        return false;
    if (mode == QLatin1String("Listen") && listen)
        return false;
    if (mode == QLatin1String("RealTime") && realTime)
        return false;
    return true;
}

void MainWindow::PromptSaveAndClear(const QString& mode) {
    if (!NeedsSavePrompt(mode))
        return;
    // Listened and real-time data cannot be fetched again: a "Yes" whose save was cancelled or
    // failed asks again rather than emptying the workspace.
    for (;;) {
        const auto answer =
            prompts().show(QStringLiteral("Data will be lost!  Would you like to save now?"),
                           Prompts::Icon::Exclamation, Prompts::Buttons::YesNo);
        if (answer != Prompts::Answer::Yes) {
            c_.lblHeader->clear();
            journal().workspaceDeclined();
            break;
        }
        if (workspace().SaveWorkspace())
            break;
    }
    // Only the view is cleared here; the model is marked saved, so the next check in
    // NeedsSavePrompt returns false.
    workspaceModel_.setSaved(true);
    c_.RichTextBox1->clear();
}

void MainWindow::UncheckDisplayMenus() {
    workspaceModel_.setKind(WorkspaceModel::Kind::None);
}

void MainWindow::showAppended(const QString& text) {
    // The view turns CR LF into one line break and a lone CR into one as well. A meter's LF that
    // arrives at the front of the next line joins the CR that ended the previous one. Only the
    // new text goes in, so the ten-thousandth line costs no more than the first.
    const QString& all = workspaceModel_.text();
    // The model already contains the new text, so before indexes the character just ahead of it.
    // With a model holding "ab\r\nc" (size 5) and text "\nc" (size 2), before is 2, the '\r', so
    // the LF is dropped; before is negative when the text is the whole model.
    const qsizetype before = all.size() - text.size() - 1;
    const bool joinsBreak = text.startsWith(u'\n') && before >= 0 && all[before] == u'\r';
    QTextCursor cursor(c_.RichTextBox1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(joinsBreak ? text.mid(1) : text);
    c_.RichTextBox1->moveCursor(QTextCursor::End);
}

void MainWindow::markDisplay(WorkspaceModel::Kind kind) {
    workspaceModel_.setKind(kind);
}

void MainWindow::DisableCommandsForRun(CommandStates::Run run) {
    commandInputs_.run = run;
    updateCommands();
    // The stop button is raised above its sibling widgets and given focus, so it is on top and
    // takes the keyboard during the run.
    c_.cmdStopCurrentData->raise();
    c_.cmdStopCurrentData->setFocus();
}

void MainWindow::EnableCommandsAfterRun() {
    // The journal's run is ended and the archive gets the run's end time before the commands
    // return to idle.
    journal().endRun();
    archive_->runEnded(clock().wallNow());
    commandInputs_.run = CommandStates::Run::None;
    updateCommands();
    setMessage(QString());
    c_.ProgressBar1->hide();
}

void MainWindow::setLink(CommandStates::Link link) {
    commandInputs_.link = link;
    updateCommands();
}

void MainWindow::updateCommands() {
    using namespace CommandStates;
    // Whether the workspace has text is read from the view each time, so callers need not track
    // it; the whole state table is then recomputed and applied.
    commandInputs_.workspaceHasText = !c_.RichTextBox1->document()->isEmpty();
    const States states = compute(commandInputs_);
    const auto apply = [&states](auto* control, Command command) {
        control->setEnabled(states[command].enabled);
        control->setVisible(states[command].visible);
    };
    const std::pair<QPushButton*, Command> buttons[] = {{c_.cmdOpenFile, OpenFile},
                                                        {c_.cmdSaveFile, SaveFile},
                                                        {c_.cmdPrint, Print},
                                                        {c_.cmdListen, Listen},
                                                        {c_.cmdCurrentData, CurrentData},
                                                        {c_.cmdStopCurrentData, StopCurrentData},
                                                        {c_.cmdLoggedData, LoggedData},
                                                        {c_.cmdEraseLog, EraseLog},
                                                        {c_.cmdGLPData, GLPData},
                                                        {c_.cmdMaxMin, MaxMin},
                                                        {c_.cmdHelp, Help},
                                                        {c_.cmdEnableLogging, EnableLogging},
                                                        {c_.cmdDisableLogging, DisableLogging},
                                                        {c_.cmdStartStirring, StartStirring},
                                                        {c_.cmdStopStirring, StopStirring},
                                                        {c_.cmdK5On, K5On},
                                                        {c_.cmdK5Off, K5Off}};
    for (const auto& [button, command] : buttons)
        apply(button, command);
    // Menus are only enabled or disabled; their visibility is never changed.
    for (const auto& [menu, command] :
         {std::pair{c_.mnuFile, MenuFile}, std::pair{c_.mnuEdit, MenuEdit},
          std::pair{c_.mnuDisplay, MenuDisplay}, std::pair{c_.mnuSetup, MenuSetup},
          std::pair{c_.mnuHelp, MenuHelp}})
        menu->setEnabled(states[command].enabled);
    const std::pair<QAction*, Command> items[] = {
        {c_.mnuSave, SaveItem},         {c_.mnuPrint, PrintItem},
        {c_.mnuReport, ReportItem},     {c_.mnuDetectMeter, DetectMeterItem},
        {c_.mnuEraseLog, EraseLogItem}, {c_.mnuSelectAll, SelectAllItem},
        {c_.mnuClear, ClearItem},       {c_.mnuFind, FindItem},
        {c_.mnuRealTime, RealTimeItem}, {c_.mnuLog, LogItem},
        {c_.mnuGLP, GLPItem},           {c_.mnuVoltage, VoltageItem},
        {c_.mnuMaxMin, MaxMinItem},     {c_.mnuListen, ListenItem}};
    for (const auto& [item, command] : items)
        apply(item, command);
}
