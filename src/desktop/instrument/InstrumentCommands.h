#pragma once

#include "core/session/MeterSession.h"
#include "desktop/link/MeterServices.h"

#include <QObject>

struct StatusReply;

// The status query: asks the meter who it is ("?S", and "?W" for QR32-layout meters), shows its
// identity and offers exactly the commands it supports. The control commands (stirrer, logging,
// power, erase, voltage) live in ControlCommands.
class InstrumentCommands : public QObject {
    Q_OBJECT
public:
    explicit InstrumentCommands(const MeterServices& services);

    // Asks the meter who it is and shows its identity and commands. The caller shows
    // frmCommError when the link failed, and goes on only with a usable reply.
    MeterSession::StatusResult QueryStatus();

private:
    void DisplayPlainStatus();
    void DisplayK5Status();
    void DisplayPercentStatus();
    void ResetStatusDisplay();

    // Capability routines, run in this order after every successful parse.
    void PlaceHelpButton();
    void ArrangeControlButtons();
    void runCapabilityRoutines(bool arrangeControls);

    // Workspace top edge, and its height as the window height less `margin` (twips).
    void placeWorkspace(int topTwips, int marginTwips);
    void finishDisplay();
    void warnIfBatteryLow();

    MeterServices w_;
    AppState& s_;
};
