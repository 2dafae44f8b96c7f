#pragma once

#include "core/link/CommandExchange.h"
#include "core/readings/ListenReader.h"
#include "core/readings/LogTransfer.h"
#include "core/readings/RealTimeReading.h"
#include "core/readings/RecordTransfer.h"
#include "core/session/MeterIdentity.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <optional>

class Clock;
class Prompts;
class SerialLine;

// One meter: the serial line and the exchange on it, who the meter is and what it can do, and
// what it is doing. Every operation takes its input as arguments and returns a typed result;
// progress, lines and state changes go out as signals. The operations block while they wait for
// the meter, so a front end with a window runs the session on a thread of its own (see
// SessionRunner in the desktop); the command-line tool calls them directly.
class MeterSession : public QObject, private LinkHost {
    Q_OBJECT
public:
    enum class State {
        Closed,       // no port open
        Detecting,    // port open, waiting for the meter to answer the wake-up
        Identifying,  // the status query right after detection: a woken meter may stay busy
        Ready,        // meter known, nothing running
        Downloading,  // log download
        RealTime,     // real-time readings (a reading may be in progress)
        Listening,    // taking what the meter prints by itself
        ShuttingDown, // the power-off sequence: the meter is slow to answer
    };
    Q_ENUM(State)

    // How an operation failed, beyond the prompts the exchange showed itself.
    enum class Error {
        None,
        LinkFailed,      // the line failed or never went quiet: the link dialog follows
        MeterBusy,       // the meter stayed busy (or left the operation) and nothing came
        MeterRejected,   // "ERROR": not available with the meter's firmware
        MeterTerminated, // "EXIT": ended at the meter
    };
    Q_ENUM(Error)

    struct StatusResult {
        Error error = Error::None;
        std::optional<StatusReply> reply;
        QString replyText; // the reply the status was read from
        QString lastReply; // the last reply of the query ("?P" for percent meters)
        MeterIdentity identity;
        // A reply a data operation can go on with: none of "BUSY", "EXIT", "ERROR".
        bool usable() const;
    };
    struct LogResult {
        Error error = Error::None;
        LogTransfer::End end = LogTransfer::End::Complete;
        QString text;
        bool stopSent = false; // Stop ended it and "Z" was written
    };
    struct RecordResult {
        Error error = Error::None;
        RecordTransfer::Result records;
    };
    struct CommandResult {
        Error error = Error::None;
        QString reply;
        bool ok() const { return error == Error::None; }
    };

    MeterSession(SerialLine& line, Clock& clock, Prompts& prompts, QObject* parent = nullptr);
    ~MeterSession() override;

    State state() const { return state_; }
    const MeterIdentity& identity() const { return identity_; }
    SerialLine& line() { return line_; }
    CommandExchange& exchange() { return exchange_; }

    // Closes the port and opens it again at that speed (8 data bits, no parity, 1 stop bit).
    // 0 when it is open; the session then detects.
    qint32 open(const QString& devicePath, qint32 baud);
    // The port closed without a prompt (power off, a lost meter, Stop that found it gone).
    void close();
    // Closes the port and forgets the meter, as the link dialogs and Cancel on a prompt do.
    void resetLink();
    // The failure was reported; the next operation starts afresh.
    void clearFailure() { exchange_.clearFailure(); }

    // One detection poll. True when anything came back: the session then identifies.
    bool poll();
    // Polls every intervalMs (600 on a real line) until the meter answers (meterAnswered) or
    // the link fails (detectionFailed); stops by itself then, and when the port closes.
    void startDetecting(int intervalMs);
    void stopDetecting();
    bool detecting() const { return detectTimer_.isActive(); }
    // "?S" ("?W", and "?H"/"?P" for percent meters). Adopts the identity and emits
    // identityChanged. With polledReply, the answer to the wake-up is taken as the status reply
    // when it is a whole one (one "?S" fewer).
    StatusResult queryStatus(bool usePolledReply = false);

    LogResult downloadLog();
    RecordResult fetchRecords(RecordTransfer::Kind kind);
    RealTimeReading::Result readRealTime();
    // The drain before listening; a meter that keeps sending is no failure here.
    bool startListening();
    // No more bytes are taken; a line without its CR is dropped. With sendStop the meter is
    // told to stop printing ("Z"); false when that write failed.
    bool stopListening(bool sendStop);
    // The purge and the "Z" of Stop. False when the port has gone.
    bool sendStop();

    CommandResult command(const QString& command);
    CommandResult powerOff();
    // "?E"; the log is counted empty once the meter confirmed it.
    CommandResult eraseLog();
    CommandExchange::Drain drain();
    // Ready, RealTime, ...: what the front end says is running.
    void setState(State state);

    // From any thread: the running transfer ends at the next record.
    void requestStop() { stopRequested_ = true; }

signals:
    void stateChanged(MeterSession::State state);
    void identityChanged(const MeterIdentity& identity);
    // Records of a log download: current of maximum (maximum 0: not known).
    void progress(long long current, long long maximum);
    // Lines the meter printed by itself, in order, each ended by its CR (or cut at the longest
    // line kept).
    void linesReceived(const QStringList& lines);
    // The port failed while listening.
    void listenFailed();
    // A message about the exchange is about to be shown.
    void progressEnded();
    // The port was closed and the meter forgotten.
    void linkWasReset();
    // A detection poll was answered: the status query may follow.
    void meterAnswered();
    // A detection poll found the link failed.
    void detectionFailed();

private:
    void endProgress() override { emit progressEnded(); }
    void linkReset() override;
    Error errorOf(bool linkOk) const;
    void onBytesArrived();
    void setIdentity(const MeterIdentity& identity);

    SerialLine& line_;
    CommandExchange exchange_;
    MeterIdentity identity_;
    State state_ = State::Closed;
    QString polledReply_;
    std::atomic<bool> stopRequested_{false};
    ListenReader reader_;
    QMetaObject::Connection bytesConnection_;
    QMetaObject::Connection failConnection_;
    bool reading_ = false;
    QTimer detectTimer_{this}; // a child, so it moves with the session to its thread
};
