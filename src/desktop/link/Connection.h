#pragma once

#include "core/link/CommTrace.h"

#include <QObject>
#include <QString>

class MainWindow;
struct AppState;

// Opening the configured port, the detection polls and the port dialogs.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(MainWindow& window);
    ~Connection() override;

    // Closes and reopens the port at baudRate and starts the detection polls; on failure shows
    // frmSerialPortInUse or frmSerialPortUnavailable.
    void ConnectMeter();
    // The port dialog frmCommsPort, modal over the main window.
    void ShowCommsPortDialog();
    // Where the port dialog finds the adapters' stable names.
    void setByIdFolder(const QString& folder) { byIdFolder_ = folder; }
    // At start-up: the communication trace is on when the settings say so.
    void ResumeTrace();
    const CommTrace& trace() const { return trace_; }

private:
    void tmrDetectMeter_Timer();
    // Switches the trace on (into a new file in the data folder) or off; tell: say where it goes.
    void switchTrace(bool on, bool tell);

    MainWindow& w_;
    AppState& s_;
    QString byIdFolder_;
    CommTrace trace_;
};
