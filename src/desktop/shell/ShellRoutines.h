#pragma once

#include "core/workspace/WorkspaceModel.h"
#include "desktop/shell/CommandStates.h"

#include <QString>

class QPrinter;
struct MeterIdentity;

// The routines every command runs first or last, which the main window holds: the voltage stop,
// the save prompt, the display marks, the command states, the status line and the identity.
// Commands reach the window only through these.
class ShellRoutines {
public:
    virtual ~ShellRoutines() = default;

    virtual void StopVoltageDisplay() = 0;
    virtual void PromptSaveAndClear(const QString& mode) = 0;
    virtual void UncheckDisplayMenus() = 0;
    virtual void markDisplay(WorkspaceModel::Kind kind) = 0;
    virtual void DisableCommandsForRun(CommandStates::Run run) = 0;
    virtual void EnableCommandsAfterRun() = 0;
    virtual void setLink(CommandStates::Link link) = 0;
    virtual void updateCommands() = 0;
    virtual void setMessage(const QString& text) = 0;
    // The window's copy of what the session knows of the meter; the labels and commands follow.
    virtual void applyIdentity(const MeterIdentity& identity) = 0;
    // The data conversions of the end of a run, applied to the workspace and shown.
    virtual void ApplyDataConversions() = 0;
    // The one printer of the program: what Print Setup chooses is used by every later print.
    virtual QPrinter& printer() = 0;
};
