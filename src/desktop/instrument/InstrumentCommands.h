#pragma once

#include "core/session/MeterSession.h"

#include <QObject>
#include <memory>

class ControlCommands;
class MainWindow;
struct AppState;
struct StatusReply;

// The status query: asks the meter who it is ("?S", and "?W" for QR32-layout meters), shows its
// identity and offers exactly the commands it supports. The control commands (stirrer, logging,
// power, erase, voltage) live in ControlCommands, which this class creates.
class InstrumentCommands : public QObject {
    Q_OBJECT
public:
    explicit InstrumentCommands(MainWindow& window);
    ~InstrumentCommands() override;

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

    MainWindow& w_;
    AppState& s_;
    std::unique_ptr<ControlCommands> control_;
};
