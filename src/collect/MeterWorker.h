#pragma once

#include "collect/CollectConfig.h"
#include "collect/CollectedReading.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <memory>

class ArchiveRecorder;
class Clock;
class MeterSession;

// Where a meter's readings are archived.
struct ArchivePlace {
    QString file;   // empty: the default archive
    QString server; // empty: the file
    QString spoolFolder;
};

// One meter of the collector, on a thread of its own (its waits for the meter block there):
// finds the meter on its port, takes its timed readings or what it prints, downloads its log
// once a day, archives everything as the desktop does, and finds it again when it has gone.
// Nothing is ever asked: what a person would be asked is said once and declined.
class MeterWorker : public QObject {
    Q_OBJECT
public:
    // clock: for the schedules and the exchange's time-outs (the system's when none).
    MeterWorker(const MeterConfig& config, const ArchivePlace& archive, Clock* clock = nullptr);
    ~MeterWorker() override;

    const MeterConfig& config() const { return config_; }
    // From any thread: a running log download ends at its next record.
    void requestStop();

    // On the worker's thread: begins (the port is opened, the meter looked for) and ends
    // (listening told to stop with "Z", the run's archive closed, the port closed; then
    // finished()).
    void start();
    void finish();

signals:
    void reading(const CollectedReading& reading);
    // "online", "lost" or "offline"; topic is the meter's serial number (or its name when it
    // reports none).
    void statusChanged(const QString& topic, const QString& status);
    void finished();

private:
    struct Parts;
    enum class Wait { Port, Meter };

    QString said(const QString& text) const;
    void tryOpen();
    void openFailed();
    void identify();
    void lost(const QString& why);
    void beginRuns();
    void endRuns();
    void scheduleReading();
    void takeReading();
    void armLogTimer();
    void logDue();
    void downloadLog();
    void eraseIfArchived(int numLogged);
    void listenedLines(const QStringList& lines);
    void emitStatus(const QString& status);
    // Says the text once until the next success resets it.
    void sayOnce(const QString& text);

    const MeterConfig config_;
    const ArchivePlace archive_;
    Clock* givenClock_;
    std::unique_ptr<Parts> parts_;
    std::atomic<bool> stopping_{false};
    std::atomic<MeterSession*> session_{nullptr}; // for requestStop() from other threads
    QString lastSaid_;
    QString topic_;
    bool online_ = false;
    QDateTime lostAt_;
    bool logPending_ = false;
    QDateTime nextLog_;    // local time of the next log download
    double runStart_ = -1; // monotonic; -1: no reading taken yet
    qint64 slot_ = 0;      // the next due reading, counted from runStart_
    int readingNumber_ = 0;
    int readSeconds_ = 0; // the accepted interval (0: no timed readings)
};
