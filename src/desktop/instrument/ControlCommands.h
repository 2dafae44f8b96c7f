#pragma once

#include "desktop/link/MeterServices.h"

#include <QObject>
#include <QString>
#include <optional>

class Connection;
class Exchange;
class InstrumentCommands;
class LogEraseCheckDialog;

// Commands that change the meter's state: stirrer, automatic logging, power off and on, erase
// the log, and the battery-voltage display refreshed every two seconds.
class ControlCommands : public QObject {
    Q_OBJECT
public:
    ControlCommands(const MeterServices& services, Exchange& exchange,
                    InstrumentCommands& instrument, Connection& connection);

    void cmdStartStirring_Click();
    void cmdStopStirring_Click();
    void cmdEnableLogging_Click();
    void cmdDisableLogging_Click();
    void cmdK5Off_Click();
    void cmdK5On_Click();
    void cmdEraseLog_Click();
    void mnuVoltage_Click();
    void tmrDisplayVoltage_Timer();

private:
    // StopVoltageDisplay, then exchanges `command`. The meter's reply; nullopt (after
    // frmCommError) when the link failed.
    std::optional<QString> runCommand(const QString& command);
    void eraseConfirmed(LogEraseCheckDialog& dialog);
    // With the archive on, readings of the log that are not in it are offered for download
    // first. False: the erase is not to go on.
    bool archiveBeforeErase();
    void enterShutdownState();
    // Stops the voltage timer and shows frmCommError; the last voltage line stays shown.
    void voltageLinkFailed();

    MeterServices w_;
    Exchange& exchange_;
    InstrumentCommands& instrument_;
    Connection& connection_;
    AppState& s_;
};
