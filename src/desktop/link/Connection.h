#pragma once

#include "desktop/link/MeterServices.h"
#include "desktop/link/TraceSwitch.h"

#include <QObject>
#include <QString>

class Exchange;
class InstrumentCommands;

// Opening the configured port, the detection polls and the port dialogs.
class Connection : public QObject {
    Q_OBJECT
public:
    Connection(const MeterServices& services, Exchange& exchange, InstrumentCommands& instrument);

    // Closes and reopens the port at baudRate and starts the session's detection polls; on
    // failure shows frmSerialPortInUse, frmSerialPortUnavailable or frmSerialPortNotPermitted.
    void ConnectMeter();
    // How often the session polls for the meter (600 ms; tests poll at once).
    void setDetectInterval(int ms) { detectIntervalMs_ = ms; }
    // The port dialog frmCommsPort, modal over the main window.
    void ShowCommsPortDialog();
    // Where the port dialog finds the adapters' stable names.
    void setByIdFolder(const QString& folder) { byIdFolder_ = folder; }
    // The Setup menu's communication trace of this line.
    TraceSwitch& trace() { return trace_; }

private:
    // The meter answered a detection poll: its status is shown. While another operation or a
    // link dialog runs, that waits until it is over.
    void meterAnswered();
    void detectionFailed();
    void handlePending();

    MeterServices w_;
    Exchange& exchange_;
    InstrumentCommands& instrument_;
    AppState& s_;
    QString byIdFolder_;
    TraceSwitch trace_;
    int detectIntervalMs_ = 600;
    enum class Pending { None, Answered, Failed } pending_ = Pending::None;
};
