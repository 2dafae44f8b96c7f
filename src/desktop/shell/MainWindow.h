#pragma once

#include "core/settings/AppState.h"
#include "core/workspace/WorkspaceModel.h"
#include "desktop/instrument/IdentityView.h"
#include "desktop/shell/CommandStates.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QMainWindow>
#include <functional>
#include <memory>

class Clock;
class Prompts;
class PlatformDialogs;
class SerialLine;
class Exchange;
class SessionRunner;
struct MeterIdentity;
class Connection;
class InstrumentCommands;
class ControlCommands;
class ReadingCommands;
class WorkspaceCommands;
class HelpCommands;
class JournalKeeper;
class QPrinter;
class ChartWindow;
class ArchiveRunner;

// What the main window is given to talk to the outside world. Tests pass recorders and fakes;
// the program passes the real ones (see app/main.cpp).
struct MainWindowServices {
    Prompts* prompts = nullptr;
    Clock* clock = nullptr;
    SerialLine* serial = nullptr;
    PlatformDialogs* dialogs = nullptr;
};

// The main window: builds every control, owns AppState and the subsystems' command classes,
// and holds the routines every command runs first (save prompt, voltage stop, enabling rules).
class MainWindow : public QMainWindow, public ShellRoutines {
    Q_OBJECT
public:
    explicit MainWindow(const MainWindowServices& services, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence: caption, placement, show, data folder, settings, serial options,
    // the offer of readings a crash left unsaved, first connection attempt.
    void start();

    AppState& state() { return state_; }
    // The workspace's text, display kind, arrival times and saved flag; the text view, the
    // Display menu's check marks, the chart and the journal follow it.
    WorkspaceModel& workspaceModel() { return workspaceModel_; }
    const MainControls& controls() const { return c_; }
    Prompts& prompts() { return *services_.prompts; }
    Clock& clock() { return *services_.clock; }
    PlatformDialogs& dialogs() { return *services_.dialogs; }
    // The meter session, on a thread of its own.
    SessionRunner& runner() { return *runner_; }

    Exchange& exchange() { return *exchange_; }
    Connection& connection() { return *connection_; }
    InstrumentCommands& instrument() { return *instrument_; }
    ReadingCommands& readings() { return *readings_; }
    WorkspaceCommands& workspace() { return *workspace_; }
    HelpCommands& help() { return *help_; }
    JournalKeeper& journal() { return *journal_; }
    // Where every download, fetch and run is archived.
    ArchiveRunner& archive() { return *archive_; }
    // The chart window, made when first shown (nullptr before).
    ChartWindow* chartWindow() const { return chart_; }
    // The Chart button and Ctrl+T: shows the chart beside the window. It starts nothing on the
    // meter and leaves the workspace alone, so it works during a run too.
    void ShowChart();

    void ExitProgram();
    void RunSetupWizard();
    void StopVoltageDisplay() override;
    bool NeedsSavePrompt(const QString& mode) const;
    void PromptSaveAndClear(const QString& mode) override;
    void UncheckDisplayMenus() override;
    // The workspace now holds that kind of data: its Display item alone carries the check mark.
    void markDisplay(WorkspaceModel::Kind kind) override;
    // Text appended to the workspace, put at the end of the view.
    void showAppended(const QString& text);
    // A continuous operation starts: only Stop works while it runs.
    void DisableCommandsForRun(CommandStates::Run run) override;
    // The continuous operation ended normally or by Stop.
    void EnableCommandsAfterRun() override;
    // What the link is doing now; the commands follow.
    void setLink(CommandStates::Link link) override;
    // The enabled and shown state of every command, from what the window knows now.
    void updateCommands() override;
    // Sets the status line and paints it at once.
    void setMessage(const QString& text) override;
    void ApplyDataConversions() override;
    // The window's copy of what the session knows of the meter; the labels and the commands
    // follow.
    void applyIdentity(const MeterIdentity& identity) override;
    IdentityView& identityView() { return identityView_; }

    // The data folder: the user's documents folder + "Telvio".
    QString dataFolder() const;
    // The one printer of the program: what Print Setup chooses is used by every later print,
    // the help windows' included. Made when first needed.
    QPrinter& printer() override;

    // Called when ExitProgram ends the program; tests replace it to observe the exit.
    std::function<void()> endProgram;

signals:
    void resized();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    void buildButtons();
    void buildStatusArea();
    void placeWindow();

    MainWindowServices services_;
    AppState state_;
    WorkspaceModel workspaceModel_;
    std::unique_ptr<ArchiveRunner> archive_;
    MainControls c_;
    IdentityView identityView_{c_};
    std::unique_ptr<SessionRunner> runner_;
    CommandStates::Inputs commandInputs_;
    std::unique_ptr<Exchange> exchange_;
    std::unique_ptr<Connection> connection_;
    std::unique_ptr<InstrumentCommands> instrument_;
    std::unique_ptr<ControlCommands> control_;
    std::unique_ptr<ReadingCommands> readings_;
    std::unique_ptr<WorkspaceCommands> workspace_;
    std::unique_ptr<HelpCommands> help_;
    std::unique_ptr<JournalKeeper> journal_;
    std::unique_ptr<QPrinter> printer_;
    ChartWindow* chart_ = nullptr;
    QString dataFolder_;
    bool exiting_ = false;
    // Closing the window while the session waits for the meter ends the program afterwards.
    bool exitPending_ = false;
};
