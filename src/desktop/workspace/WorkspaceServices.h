#pragma once

#include <QString>

class ArchiveRunner;
class JournalKeeper;
class PlatformDialogs;
class Prompts;
class QWidget;
class ShellRoutines;
class WorkspaceModel;
struct AppState;
struct MainControls;

// What the workspace's commands use of the program: its state and workspace, the controls they
// serve, the questions and dialogs, the shell's routines, the journal (a save ends it) and the
// data folder; `window` is the main window, the dialogs' parent.
struct WorkspaceServices {
    AppState& state;
    WorkspaceModel& workspace;
    const MainControls& controls;
    Prompts& prompts;
    PlatformDialogs& dialogs;
    ShellRoutines& shell;
    JournalKeeper& journal;
    ArchiveRunner& archive;    // a save is an export, on the audit trail
    const QString& dataFolder; // filled in at start-up
    QWidget& window;
};
