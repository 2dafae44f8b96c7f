#pragma once

#include "desktop/link/MeterServices.h"

#include <QObject>

class Exchange;
class InstrumentCommands;
class ReadingCommands;

// Logged Data: downloads the meter's log record by record into the log table.
class LogDownload : public QObject {
    Q_OBJECT
public:
    LogDownload(const MeterServices& services, Exchange& exchange, InstrumentCommands& instrument,
                ReadingCommands& owner);

    // cmdLoggedData and mnuLog.
    void DownloadLog();
    // True while the records come in (Stop then asks the transfer to end).
    bool running() const { return running_; }
    // Stop was pressed during the download: it ends at the next record.
    void requestStop();

private:
    void enterDownloadState();
    // ProgressBar1 in twentieths of the records to come.
    void progress(long long count, long long total);
    void finish();
    void failLink();

    MeterServices w_;
    Exchange& exchange_;
    InstrumentCommands& instrument_;
    AppState& s_;
    ReadingCommands& owner_;
    bool running_ = false;
    bool stopRequested_ = false;
};
