#pragma once

#include "desktop/link/MeterServices.h"

#include <QObject>
#include <functional>
#include <memory>

class Exchange;
class InstrumentCommands;
class QAction;
class LogDownload;
class RealTimeRun;
class RecordDownload;
class ListenMode;

// Log download, real-time readings, GLP and max/min records, listen mode and the Stop button.
// Owns one handler class per operation and connects the buttons, menu items and timers.
class ReadingCommands : public QObject {
    Q_OBJECT
public:
    ReadingCommands(const MeterServices& services, Exchange& exchange,
                    InstrumentCommands& instrument);
    ~ReadingCommands() override;

    // The Stop button, shared by the three continuous operations.
    void cmdStopCurrentData_Click();
    // The rest of Stop once the run has ended; zWritten false: "Z" could not be written.
    void finishStop(bool zWritten, bool wasListening = false);

    LogDownload& logDownload() { return *log_; }
    RealTimeRun& realTime() { return *realTime_; }
    RecordDownload& records() { return *records_; }
    ListenMode& listen() { return *listen_; }

private:
    void connectControls();
    // A Display menu item runs its operation; its check mark is set by the operation, so the
    // toggle Qt makes on a click is undone first.
    void connectMenu(QAction* action, std::function<void()> run);

    MeterServices w_;
    Exchange& exchange_;
    AppState& s_;
    std::unique_ptr<LogDownload> log_;
    std::unique_ptr<RealTimeRun> realTime_;
    std::unique_ptr<RecordDownload> records_;
    std::unique_ptr<ListenMode> listen_;
};
