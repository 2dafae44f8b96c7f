#pragma once

#include "desktop/link/TraceSwitch.h"

#include <QObject>
#include <QString>

class MainWindow;
struct AppState;

// Opening the configured port, the detection polls and the port dialogs.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(MainWindow& window);

    // Closes and reopens the port at baudRate and starts the detection polls; on failure shows
    // frmSerialPortInUse, frmSerialPortUnavailable or frmSerialPortNotPermitted.
    void ConnectMeter();
    // The port dialog frmCommsPort, modal over the main window.
    void ShowCommsPortDialog();
    // Where the port dialog finds the adapters' stable names.
    void setByIdFolder(const QString& folder) { byIdFolder_ = folder; }
    // The Setup menu's communication trace of this line.
    TraceSwitch& trace() { return trace_; }

private:
    void tmrDetectMeter_Timer();

    MainWindow& w_;
    AppState& s_;
    QString byIdFolder_;
    TraceSwitch trace_;
};
