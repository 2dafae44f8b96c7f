/*
 * Runs one meter over a serial line through a CommandExchange: detection polls on a timer, a
 * status query that adopts the identity, then log downloads, record transfers, real-time reads,
 * commands, power-off and listening to what the meter prints. State goes from Closed to Detecting
 * on open, to Identifying when a poll is answered and to Ready once the status was adopted;
 * operations set Downloading, Listening or ShuttingDown around their work. The identity is changed
 * in a copy and then set whole, so identityChanged carries the new value. stopRequested_ is the
 * one field another thread writes.
 */
#include "core/session/MeterSession.h"

#include "core/instrument/MeterControl.h"
#include "core/instrument/StatusQuery.h"
#include "core/link/SerialLine.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/ReplyWords.h"

namespace {
// Bytes taken in one turn of the event loop while listening, so a meter that never pauses
// cannot keep the session from a Stop.
constexpr int kBytesPerTurn = 65536;

// Progress in twentieths, told only when it moves.
class TransferProgress : public LogTransfer::Listener {
public:
    TransferProgress(MeterSession& session, qint32 total, const std::atomic<bool>& stop)
        : session_(session), total_(total), stop_(stop) {}
    // last_ starts at 0, so counts whose figure is still 0 emit nothing; after that only a change
    // of the figure is told.
    void progress(long long count) override {
        const int p = ReadingSchedule::twentieths(count, total_);
        if (p != last_) {
            last_ = p;
            emit session_.progress(count, total_);
        }
    }
    // Read by the transfer between records while requestStop may set it from another thread, hence
    // the atomic reference.
    bool stopRequested() override { return stop_; }

private:
    MeterSession& session_;
    qint32 total_;
    const std::atomic<bool>& stop_;
    int last_ = 0;
};
} // namespace

// An empty lastReply, as a link failure in queryStatus leaves it, is never usable.
bool MeterSession::StatusResult::usable() const {
    return !lastReply.isEmpty() && !replywords::hasAny(replyText, {"BUSY", "EXIT", "ERROR"});
}

// The session is passed to the exchange as its LinkHost, whose endProgress and linkReset are
// overridden here.
MeterSession::MeterSession(SerialLine& line, Clock& clock, Prompts& prompts, QObject* parent)
    : QObject(parent), line_(line), exchange_(line, clock, prompts, *this) {
    // Lets MeterIdentity travel in queued signals between the session's thread and the window's.
    qRegisterMetaType<MeterIdentity>();
    detectTimer_.setObjectName(QStringLiteral("tmrDetectMeter"));
    detectTimer_.setTimerType(Qt::CoarseTimer);
    // Each tick polls once: an answer or a failed link ends detection with its signal, anything
    // else waits for the next tick.
    connect(&detectTimer_, &QTimer::timeout, this, [this] {
        if (poll()) {
            stopDetecting();
            emit meterAnswered();
        } else if (exchange_.failed()) {
            stopDetecting();
            emit detectionFailed();
        }
    });
}

void MeterSession::startDetecting(int intervalMs) {
    detectTimer_.start(intervalMs);
}

void MeterSession::stopDetecting() {
    detectTimer_.stop();
}

MeterSession::~MeterSession() {
    stopListening(false);
}

void MeterSession::setState(State state) {
    // A meter just woken up, or shutting down, is slow: its busy replies are re-sent longer.
    exchange_.setLongReplyWindow(state == State::Identifying || state == State::ShuttingDown);
    // The reply window is set before this check, so setting the same state again still sets it.
    if (state == state_)
        return;
    state_ = state;
    emit stateChanged(state);
}

void MeterSession::setIdentity(const MeterIdentity& identity) {
    identity_ = identity;
    emit identityChanged(identity_);
}

// A failed link comes first, then a rejection or termination the exchange noted; only after those
// does an unusable reply count as busy.
MeterSession::Error MeterSession::errorOf(bool linkOk) const {
    if (!linkOk)
        return Error::LinkFailed;
    switch (exchange_.condition()) {
    case CommandExchange::Condition::Rejected:
        return Error::MeterRejected;
    case CommandExchange::Condition::Terminated:
        return Error::MeterTerminated;
    case CommandExchange::Condition::None:
        break;
    }
    return replywords::unusable(exchange_.reply()) ? Error::MeterBusy : Error::None;
}

// Detection and listening stop and the old port closes first, so no timer tick or byte handler
// runs on it; a failure left from before is cleared.
qint32 MeterSession::open(const QString& devicePath, qint32 baud) {
    stopDetecting();
    stopListening(false);
    try {
        line_.close();
    } catch (const std::exception&) {
    }
    exchange_.clearFailure();
    qint32 result = -1;
    try {
        result = line_.open(devicePath, QStringLiteral("baud=%1 parity=N data=8 stop=1").arg(baud));
    } catch (const std::exception&) {
        result = -1;
    }
    // Any nonzero result, including the -1 of a throwing open, leaves the session Closed.
    setState(result == 0 ? State::Detecting : State::Closed);
    return result;
}

void MeterSession::close() {
    stopDetecting();
    stopListening(false);
    try {
        line_.close();
    } catch (const std::exception&) {
        // A port that has gone is closed already.
    }
    setState(State::Closed);
}

// The LinkHost override: the meter is forgotten in a copy, keeping its format and flags, so
// known() turns false and identityChanged carries the cleared codes.
void MeterSession::linkReset() {
    stopDetecting();
    stopListening(false);
    MeterIdentity forgotten = identity_;
    forgotten.forget();
    setIdentity(forgotten);
    setState(State::Closed);
    emit linkWasReset();
}

void MeterSession::resetLink() {
    exchange_.ResetLink();
}

// The answer to the wake-up is kept so queryStatus can take it instead of asking "?S" again.
bool MeterSession::poll() {
    if (!StatusQuery::poll(exchange_))
        return false;
    polledReply_ = exchange_.reply();
    setState(State::Identifying);
    return true;
}

MeterSession::StatusResult MeterSession::queryStatus(bool usePolledReply) {
    StatusResult result;
    const QString model = identity_.modelCode;
    // The wake-up command ends in "?S": a whole status reply to it needs no second asking.
    const auto polled = parseStatusReply(polledReply_, model).format;
    // Example: a polled reply ending in CR that parses as Plain is taken as it is; one without its
    // CR, or parsing as Unusable or Error, leads to a fresh query.
    const bool takePolled = usePolledReply && polledReply_.endsWith(u'\r') &&
                            polled != StatusReply::Format::Unusable &&
                            polled != StatusReply::Format::Error;
    const auto answer = takePolled ? StatusQuery::interpret(exchange_, polledReply_, model)
                                   : StatusQuery::query(exchange_, model);
    // The polled reply is cleared whichever path was taken, so it is used at most once.
    polledReply_.clear();
    if (!answer) {
        result.error = Error::LinkFailed;
        result.identity = identity_;
        return result;
    }
    result.reply = answer->reply;
    result.replyText = answer->replyText;
    MeterIdentity identity = identity_;
    // Percent meters also need their header and positions; when that fails the result is
    // LinkFailed, yet the adopted identity is still published below.
    if (identity.adopt(answer->reply) && identity.percentFormat &&
        !StatusQuery::headerAndPositions(exchange_, identity))
        result.error = Error::LinkFailed;
    result.lastReply = exchange_.reply();
    result.identity = identity;
    setIdentity(identity);
    // Only the detection states and Closed move on, and only to Ready without an error; a query
    // during another operation leaves the state alone.
    if (state_ == State::Detecting || state_ == State::Identifying || state_ == State::Closed)
        setState(result.error == Error::None ? State::Ready : state_);
    return result;
}

MeterSession::LogResult MeterSession::downloadLog() {
    LogResult result;
    // Cleared at the start, so a Stop pressed before this download does not end it.
    stopRequested_ = false;
    setState(State::Downloading);
    // The total is the log count of the last status; 0 reports the maximum as not known.
    TransferProgress progress(*this, identity_.numLogged, stopRequested_);
    LogTransfer::Result transfer =
        LogTransfer(exchange_, identity_.layout(), identity_.numLogged, progress).run();
    result.end = transfer.end;
    result.text = std::move(transfer.text);
    // Only a transfer ended by Stop writes the purge and "Z".
    if (result.end == LogTransfer::End::Stopped)
        result.stopSent = sendStop();
    result.error = errorOf(!exchange_.failed());
    // A ReplyFailed end leaves the state at Downloading.
    if (result.end != LogTransfer::End::ReplyFailed)
        setState(State::Ready);
    return result;
}

MeterSession::RecordResult MeterSession::fetchRecords(RecordTransfer::Kind kind) {
    RecordResult result;
    result.records = RecordTransfer::run(exchange_, kind);
    result.error = errorOf(!exchange_.failed());
    return result;
}

RealTimeReading::Result MeterSession::readRealTime() {
    return RealTimeReading::request(exchange_);
}

bool MeterSession::sendStop() {
    try {
        line_.setOption(SerialLine::kOptionPurge, 100);
    } catch (const std::exception&) {
        // The "Z" below finds out whether the port is still there.
    }
    exchange_.SerialWrite(QStringLiteral("Z"));
    // Also false when the exchange had failed before this call, since the failure is not cleared
    // here.
    return !exchange_.failed();
}

bool MeterSession::startListening() {
    if (exchange_.FlushInput() == CommandExchange::Drain::KeptSending) {
        // A meter that is already printing never lets the line go quiet, and its lines are what
        // listening is for: the drain's failure is no link failure.
        exchange_.clearFailure();
    } else if (exchange_.failed()) {
        return false;
    }
    // A partial line left from an earlier listen is dropped.
    reader_.clear();
    setState(State::Listening);
    // Both connections are kept so stopListening removes exactly these two.
    bytesConnection_ =
        connect(&line_, &SerialLine::bytesArrived, this, &MeterSession::onBytesArrived);
    failConnection_ = connect(&line_, &SerialLine::failed, this, [this] {
        stopListening(false);
        emit listenFailed();
    });
    // Bytes that came between the drain and the connection are taken now.
    onBytesArrived();
    return true;
}

bool MeterSession::stopListening(bool sendStopToMeter) {
    // Outside Listening nothing happens and true comes back without a "Z", so the destructor, open
    // and close can call it at any time.
    if (state_ != State::Listening)
        return true;
    disconnect(bytesConnection_);
    disconnect(failConnection_);
    reader_.clear();
    setState(State::Ready);
    return !sendStopToMeter || sendStop();
}

void MeterSession::onBytesArrived() {
    // Reading the port can emit bytesArrived again from inside the read; the outer loop takes
    // those bytes.
    if (state_ != State::Listening || reading_)
        return;
    reading_ = true;
    // The lines completed by the bytes waiting now go out together: one change of the view per
    // batch instead of one per line when a meter prints fast.
    QStringList batch;
    bool lost = false;
    try {
        int taken = 0;
        for (;;) {
            // After kBytesPerTurn bytes the rest waits for a queued call, letting a Stop run in
            // between; the lines gathered so far still go out below.
            if (++taken > kBytesPerTurn) {
                QMetaObject::invokeMethod(this, &MeterSession::onBytesArrived,
                                          Qt::QueuedConnection);
                break;
            }
            const int c = line_.readByte();
            if (c > 0) {
                // The reader hands back a line once a byte completes one.
                if (auto line = reader_.take(c))
                    batch.append(std::move(*line));
                continue;
            }
            // A NUL byte also reads as 0: go on while bytes are waiting.
            if (!line_.waitForByte(0))
                break;
        }
    } catch (const std::exception&) {
        // A read that throws means the port has gone; the lines already gathered are still emitted
        // before listening stops.
        lost = true;
    }
    reading_ = false;
    if (!batch.isEmpty())
        emit linesReceived(batch);
    // Checked again because a slot on linesReceived may already have stopped listening.
    if (lost && state_ == State::Listening) {
        stopListening(false);
        emit listenFailed();
    }
}

MeterSession::CommandResult MeterSession::command(const QString& command) {
    // errorOf still turns a rejection, termination or unusable reply after a good exchange into
    // its error.
    const bool ok = exchange_.ExchangeCommand(command);
    return {errorOf(ok), exchange_.reply()};
}

MeterSession::CommandResult MeterSession::powerOff() {
    const State before = state_;
    setState(State::ShuttingDown);
    const bool ok = MeterControl::powerOff(exchange_);
    CommandResult result{errorOf(ok), exchange_.reply()};
    // A confirmed power-off closes the port, leaving the session Closed.
    if (ok && MeterControl::poweredOff(result.reply)) {
        close();
    } else {
        // Otherwise the earlier state returns, unless something during the sequence moved the
        // state away from ShuttingDown.
        setState(state_ == State::ShuttingDown ? before : state_);
    }
    return result;
}

MeterSession::CommandResult MeterSession::eraseLog() {
    CommandResult result = command(QStringLiteral("?E"));
    // The log count drops to zero only on a confirmed erase; a rejected or busy reply keeps it.
    if (result.ok() && MeterControl::logErased(result.reply)) {
        MeterIdentity erased = identity_;
        erased.numLogged = 0;
        setIdentity(erased);
    }
    return result;
}

CommandExchange::Drain MeterSession::drain() {
    return exchange_.FlushInput();
}
