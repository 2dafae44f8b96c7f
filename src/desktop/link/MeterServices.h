#pragma once

class ArchiveRunner;
class Clock;
class IdentityView;
class JournalKeeper;
class Prompts;
class QWidget;
class SessionRunner;
class ShellRoutines;
class WorkspaceModel;
struct AppState;
struct MainControls;

// What the meter's commands use of the program: the session's runner, the window's state and
// workspace, the controls they serve, the questions, the clock, the shell's routines, the
// journal and the archive (runs are kept safe in both), the identity labels; `window` is the
// dialogs' parent.
struct MeterServices {
    AppState& state;
    WorkspaceModel& workspace;
    const MainControls& controls;
    SessionRunner& runner;
    Prompts& prompts;
    Clock& clock;
    ShellRoutines& shell;
    JournalKeeper& journal;
    ArchiveRunner& archive;
    IdentityView& identity;
    QWidget& window;
};
