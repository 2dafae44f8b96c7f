/*
 * Drives one meter on its own thread. It opens the port, wakes and identifies the meter, then
 * either takes timed real-time readings or listens to what the meter prints, archiving each
 * through an ArchiveRecorder and emitting it as a CollectedReading. What needs the thread is held
 * in Parts, built in start and freed in finish. A lost port or meter sends control back to tryOpen
 * until identify succeeds again. A daily log download, optionally followed by an erase once the
 * archive holds the records, pauses readings or listening and then resumes them. online_,
 * stopping_, lostAt_ and logPending_ carry state between these steps.
 */
#include "collect/MeterWorker.h"

#include "collect/Journal.h"
#include "core/Prompts.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/instrument/MeterControl.h"
#include "core/link/PortNames.h"
#include "core/link/PortProbe.h"
#include "core/link/QtSerialLine.h"
#include "core/readings/IntervalRule.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/RealTimeLine.h"
#include "core/session/MeterSession.h"
#include "core/settings/SystemClock.h"

#include <QFileInfo>
#include <cmath>

namespace {
constexpr int kDetectMs = 600;     // the wake-up poll, as the desktop's
constexpr int kRetryMs = 1000;     // a port or a meter that has gone
constexpr int kRefusedMs = 30000;  // a port in use or not permitted
constexpr int kLogRetryMs = 60000; // a meter too busy for its log download
constexpr int kLogCheckMs = 60000; // the log's time is looked at least this often
constexpr double kLateShare = 0.5; // a reading later than this share of its interval is missed
// The event name under which a loss and the meter's return are archived.
const QString kLostEvent = QStringLiteral("meter lost");

// Strips any run of trailing CR and LF, so ab\r\n becomes ab. Line ends inside the text stay.
QString withoutLineEnd(QString text) {
    while (text.endsWith(u'\n') || text.endsWith(u'\r'))
        text.chop(1);
    return text;
}

// Gives the next occurrence strictly after now: with at 02:00, a now of 01:30 gives today 02:00,
// and 02:00 itself gives tomorrow.
QDateTime nextAt(const QTime& at, const QDateTime& now) {
    QDateTime due(now.date(), at);
    return due > now ? due : QDateTime(now.date().addDays(1), at);
}
} // namespace

// Holds what the worker needs on its own thread. As its own Prompts, it turns the session's
// questions into journal lines.
struct MeterWorker::Parts : private Prompts {
    // Members are initialised in declaration order, so line, ownClock and clock exist before
    // session and recorder take them. clock is the given clock, or ownClock when none is given.
    Parts(MeterWorker& w, const ArchivePlace& place, Clock* given)
        : worker(w), clock(given ? *given : ownClock), session(line, clock, *this),
          recorder(nullptr, place.spoolFolder, &clock) {}
    // The text is said once, and the question is answered with declined(buttons).
    Prompts::Answer show(const QString& text, Icon, Buttons buttons, bool) override {
        worker.sayOnce(text);
        return declined(buttons);
    }
    MeterWorker& worker;
    QtSerialLine line;
    SystemClock ownClock;
    Clock& clock;
    MeterSession session;
    ArchiveRecorder recorder;
    QTimer retry, read, log, logRetry;
    MeterIdentity identity;
};

MeterWorker::MeterWorker(const MeterConfig& config, const ArchivePlace& archive, Clock* clock)
    : config_(config), archive_(archive), givenClock_(clock),
      topic_(topicKey(QString(), config.name)) {
    // Registered so that reading can be queued across threads.
    qRegisterMetaType<CollectedReading>();
}

MeterWorker::~MeterWorker() = default;

QString MeterWorker::said(const QString& text) const {
    return QStringLiteral("[%1] %2").arg(config_.name, text);
}

void MeterWorker::sayOnce(const QString& text) {
    // Only a change of text is said, so a warning that keeps repeating while waiting stays one
    // line until lastSaid_ is cleared.
    if (text == lastSaid_)
        return;
    lastSaid_ = text;
    Journal::warning(said(text));
}

void MeterWorker::requestStop() {
    stopping_ = true;
    // session_ is an atomic load because this is called from the collector's thread. It is null
    // before start and after finish.
    if (MeterSession* session = session_.load())
        session->requestStop();
}

void MeterWorker::start() {
    // Built here, on the worker's thread, so the serial line and timers belong to that thread.
    parts_ = std::make_unique<Parts>(*this, archive_, givenClock_);
    Parts& p = *parts_;
    session_ = &p.session;
    ArchiveRecorder& r = p.recorder;
    // With no file given, the recorder keeps its own location.
    if (!archive_.file.isEmpty())
        r.setLocation(archive_.file);
    r.setServer(archive_.server);
    connect(&r, &ArchiveRecorder::unavailable, this,
            [this](const QString& why) { Journal::warning(said(why)); });
    connect(&r, &ArchiveRecorder::caughtUp, this,
            [this](const QString& message) { Journal::notice(said(message)); });
    connect(&r, &ArchiveRecorder::passwordWanted, this, [this](const QString& server) {
        Journal::error(said(QStringLiteral("the archive server %1 wants a password: put it into "
                                           "the collector's ~/.pgpass")
                                .arg(server)));
    });
    // All four timers are single-shot. Each is restarted where its next step is known.
    for (QTimer* t : {&p.retry, &p.read, &p.log, &p.logRetry})
        t->setSingleShot(true);
    // A precise timer keeps readings near their due times, which scheduleReading computes to the
    // millisecond.
    p.read.setTimerType(Qt::PreciseTimer);
    connect(&p.retry, &QTimer::timeout, this, &MeterWorker::tryOpen);
    connect(&p.read, &QTimer::timeout, this, &MeterWorker::takeReading);
    connect(&p.log, &QTimer::timeout, this, &MeterWorker::logDue);
    connect(&p.logRetry, &QTimer::timeout, this, [this] {
        if (logPending_ && online_)
            downloadLog();
    });
    MeterSession& s = p.session;
    connect(&s, &MeterSession::meterAnswered, this, &MeterWorker::identify);
    connect(&s, &MeterSession::detectionFailed, this,
            [this] { lost(QStringLiteral("the link failed while looking for the meter")); });
    connect(&s, &MeterSession::linesReceived, this, &MeterWorker::listenedLines);
    connect(&s, &MeterSession::listenFailed, this,
            [this] { lost(QStringLiteral("the port failed while listening")); });
    // Queued: the line may report its failure from inside an exchange, which fails by itself.
    connect(
        &p.line, &SerialLine::failed, this,
        [this] {
            if (parts_ && online_ && parts_->session.state() == MeterSession::State::Ready)
                lost(QStringLiteral("the port failed"));
        },
        Qt::QueuedConnection);
    if (config_.logAt) {
        // Armed before the port opens, so a log that falls due while the meter is missing becomes
        // pending.
        nextLog_ = nextAt(*config_.logAt, p.clock.wallNow());
        armLogTimer();
    }
    tryOpen();
}

void MeterWorker::finish() {
    // Set first so that calls reached from the steps below, such as lost, return at once.
    stopping_ = true;
    if (parts_) {
        Parts& p = *parts_;
        for (QTimer* t : {&p.retry, &p.read, &p.log, &p.logRetry})
            t->stop();
        p.session.stopDetecting();
        // Listening ends as Stop ends it: the meter is told to stop printing.
        if (p.session.state() == MeterSession::State::Listening)
            p.session.stopListening(true);
        endRuns();
        p.session.close();
    }
    // A meter being looked for is offline too once nobody looks.
    if (online_ || lostAt_.isValid())
        emitStatus(QStringLiteral("offline"));
    online_ = false;
    // Cleared before Parts is freed so requestStop from the other thread no longer reaches the
    // session.
    session_ = nullptr;
    parts_.reset();
    emit finished();
}

void MeterWorker::tryOpen() {
    if (stopping_ || !parts_)
        return;
    MeterSession& s = parts_->session;
    // open returns 0 on success. Detection then polls every 600 ms, and meterAnswered leads to
    // identify.
    if (s.open(config_.port, config_.baud) == 0) {
        s.startDetecting(kDetectMs);
        return;
    }
    openFailed();
}

void MeterWorker::openFailed() {
    const QString device = PortNames::devicePathOf(config_.port);
    // When the device path does not exist, the open error is not probed and the port counts as
    // missing.
    const auto outcome = QFileInfo::exists(device)
                             ? PortProbe::outcomeOfFailedOpen(parts_->line.lastOpenError(), device)
                             : PortProbe::Outcome::Missing;
    // Only a missing port is retried every second. Refused, busy or otherwise failing ports wait
    // 30 s.
    int again = kRefusedMs;
    if (outcome == PortProbe::Outcome::Missing) {
        again = kRetryMs;
        // After a loss the loss itself was said.
        if (!lostAt_.isValid())
            sayOnce(QStringLiteral("port %1 is missing; waiting for it").arg(config_.port));
    } else if (outcome == PortProbe::Outcome::NotPermitted) {
        sayOnce(QStringLiteral("port %1 is not permitted to this user (add it to the dialout "
                               "group); trying again every 30 s")
                    .arg(config_.port));
    } else if (outcome == PortProbe::Outcome::InUse) {
        sayOnce(QStringLiteral("port %1 is in use; trying again every 30 s").arg(config_.port));
    } else {
        sayOnce(QStringLiteral("port %1 cannot be opened at %2 baud; trying again every 30 s")
                    .arg(config_.port)
                    .arg(config_.baud));
    }
    // Each retry goes back through tryOpen.
    parts_->retry.start(again);
}

void MeterWorker::identify() {
    if (stopping_ || !parts_)
        return;
    Parts& p = *parts_;
    // A meter that prints by itself may have answered the wake-up with a reading: it is asked
    // for its status again.
    const MeterSession::StatusResult status = p.session.queryStatus(!config_.listen);
    // No reply at all is treated as an unusable format.
    const auto format = status.reply ? status.reply->format : StatusReply::Format::Unusable;
    if (status.error == MeterSession::Error::LinkFailed || !status.reply ||
        format == StatusReply::Format::Unusable || format == StatusReply::Format::Error) {
        sayOnce(QStringLiteral("the meter answered the status query with \"%1\"; trying again")
                    .arg(status.replyText.trimmed()));
        // Starts over: after a second, tryOpen opens the port and detects again.
        p.session.close();
        p.retry.start(kRetryMs);
        return;
    }
    p.identity = status.identity;
    const MeterIdentity& id = p.identity;
    // From here on the topic level is the serial number, or the name when the meter reports none.
    topic_ = topicKey(id.serialNumber, config_.name);
    // Reset on every identify, so an interval the rule now refuses stops timed readings.
    readSeconds_ = 0;
    if (config_.readSeconds > 0) {
        const IntervalRule::Result rule =
            IntervalRule::check(QString::number(config_.readSeconds), config_.baud, id.modelCode);
        if (rule.accepted)
            readSeconds_ = rule.seconds;
        else
            Journal::error(said(rule.message + QStringLiteral(" No timed readings are taken.")));
    }
    const ArchiveMeter meter = ArchiveRecorder::meterOf(id);
    // Cleared so that a warning said before the meter was found is said again if it comes back.
    lastSaid_.clear();
    // lostAt_ is set only by a loss while online. A first identify therefore logs the identity
    // line, while a return logs and archives the gap.
    if (lostAt_.isValid()) {
        const QString gap = QStringLiteral("meter lost at %1, back at %2")
                                .arg(lostAt_.toString(Qt::ISODate),
                                     QDateTime::currentDateTime().toString(Qt::ISODate));
        p.recorder.recordEvent(meter, kLostEvent, gap);
        Journal::notice(said(gap));
        lostAt_ = QDateTime();
    } else {
        Journal::notice(said(QStringLiteral("%1 serial %2, firmware %3, on %4")
                                 .arg(id.reportedModel.isEmpty() ? id.modelCode : id.reportedModel,
                                      id.serialNumber, id.firmwareVersion, config_.port)));
    }
    online_ = true;
    emitStatus(QStringLiteral("online"));
    // A download that fell due while offline runs before the runs begin. It may lose the meter,
    // which clears online_ and skips beginRuns.
    if (logPending_)
        downloadLog();
    if (online_)
        beginRuns();
}

void MeterWorker::beginRuns() {
    Parts& p = *parts_;
    const MeterIdentity& id = p.identity;
    const ArchiveMeter meter = ArchiveRecorder::meterOf(id);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (readSeconds_ > 0) {
        p.recorder.runStarted(
            meter, ArchiveItem::heading(ArchiveKind::kRealTime, config_.port,
                                        id.percentFormat ? id.headerText : QString(), now));
        // The first reading at once; after a gap the schedule goes on at its next due time.
        if (runStart_ < 0) {
            // runStart_ is kept across losses, so later runs keep the first run's spacing unless a
            // Restart outcome resets it.
            runStart_ = p.clock.nowSeconds();
            slot_ = 0;
        } else {
            // Example: a run started at 100 s, the meter is back at 135 s, and readings are every
            // 10 s, so the slot is ceil(3.5) = 4.
            slot_ = qint64(std::ceil((p.clock.nowSeconds() - runStart_) / readSeconds_));
        }
        scheduleReading();
    } else if (config_.listen) {
        p.recorder.runStarted(meter,
                              ArchiveItem::heading(ArchiveKind::kListen, config_.port, {}, now));
        // A failed start counts as a loss, so the port is closed and opened again.
        if (!p.session.startListening())
            lost(QStringLiteral("the port failed when listening began"));
    }
}

void MeterWorker::endRuns() {
    Parts& p = *parts_;
    p.read.stop();
    // Passes false here, where finish passes true.
    if (p.session.state() == MeterSession::State::Listening)
        p.session.stopListening(false);
    // A run is ended only if one was started, so endRuns also works after an identify that began
    // no run.
    if (p.recorder.runActive())
        p.recorder.runEnded(QDateTime::currentDateTimeUtc());
}

void MeterWorker::lost(const QString& why) {
    if (!parts_ || stopping_)
        return;
    Parts& p = *parts_;
    p.session.stopDetecting();
    // Only a loss while online ends the runs, stamps lostAt_ and publishes lost. A failure while
    // looking again is only said once.
    if (online_) {
        endRuns();
        online_ = false;
        lostAt_ = QDateTime::currentDateTime();
        Journal::warning(
            said(QStringLiteral("meter lost (%1); looking for it every second").arg(why)));
        emitStatus(QStringLiteral("lost"));
    } else {
        sayOnce(why + QStringLiteral("; trying again"));
    }
    // Closing and retrying after a second sends control back to tryOpen.
    p.session.close();
    p.retry.start(kRetryMs);
}

void MeterWorker::scheduleReading() {
    Parts& p = *parts_;
    // Does nothing outside an online timed run or while stopping. downloadLog calls it even for a
    // meter that only listens.
    if (readSeconds_ <= 0 || runStart_ < 0 || !online_ || stopping_)
        return;
    const double now = p.clock.nowSeconds();
    double due = ReadingSchedule::dueTime(runStart_, int(slot_), readSeconds_);
    // A reading the meter could not be asked for in time (a log download, a slow reply) is not
    // taken late: it is missing, and the schedule goes on.
    if (now - due > kLateShare * readSeconds_) {
        // Example: with a 10 s interval and now 23 s past due, 23 > 5, so missed = ceil(2.3 - 0.5)
        // = 2, and the slot moves on by two before due is recomputed.
        const qint64 missed = qint64(std::ceil((now - due) / readSeconds_ - kLateShare));
        slot_ += missed;
        due = ReadingSchedule::dueTime(runStart_, int(slot_), readSeconds_);
        Journal::info(said(QStringLiteral("%1 timed readings missed").arg(missed)));
    }
    // A due time already past fires at once, after 0 ms.
    p.read.start(qMax(0, int(std::lround((due - now) * 1000))));
}

void MeterWorker::takeReading() {
    if (!parts_ || !online_ || stopping_)
        return;
    Parts& p = *parts_;
    const MeterIdentity& id = p.identity;
    const RealTimeReading::Result result = p.session.readRealTime();
    switch (result.outcome) {
    case RealTimeReading::Outcome::Reading:
        break;
    case RealTimeReading::Outcome::Restart:
        // The meter needed the command twice: its timing is unknown, so the schedule starts
        // again from now.
        runStart_ = p.clock.nowSeconds();
        slot_ = 0;
        scheduleReading();
        return;
    case RealTimeReading::Outcome::MeterError:
        sayOnce(QStringLiteral("the meter answered \"ERROR\" to a reading"));
        // An ERROR reply uses up its slot without giving a reading.
        ++slot_;
        scheduleReading();
        return;
    case RealTimeReading::Outcome::MeterLost:
        lost(QStringLiteral("the meter stopped answering"));
        return;
    case RealTimeReading::Outcome::LinkFailed:
        lost(QStringLiteral("the link failed"));
        return;
    }
    // The slot is used up even when the reply cannot be laid out.
    ++slot_;
    const QDateTime arrived = QDateTime::currentDateTime();
    const RealTimeLine::Context context{id.layout(), id.logColumnKnown, id.logColumnStart,
                                        id.logColumnWidth, arrived};
    // The line is numbered readingNumber_ + 1, and the count rises only for a line that was laid
    // out, so the numbers shown have no gaps.
    const auto line = RealTimeLine::build(result.reply, readingNumber_ + 1, context);
    if (!line) {
        sayOnce(QStringLiteral("the meter's reply \"%1\" cannot be laid out as a reading")
                    .arg(withoutLineEnd(result.reply)));
    } else {
        ++readingNumber_;
        lastSaid_.clear();
        // The archive gets the laid-out line with a line end, and the arrival time in ms since the
        // epoch.
        p.recorder.runText(*line + u'\n', arrived.toMSecsSinceEpoch());
        // received is the meter's reply and shown is the laid-out line, both without line ends.
        emit reading({config_.name, id.reportedModel.isEmpty() ? id.modelCode : id.reportedModel,
                      id.serialNumber, withoutLineEnd(result.reply), withoutLineEnd(*line),
                      id.percentFormat ? id.headerText : QString(), arrived});
    }
    scheduleReading();
}

void MeterWorker::listenedLines(const QStringList& lines) {
    if (!parts_)
        return;
    Parts& p = *parts_;
    const MeterIdentity& id = p.identity;
    const QDateTime arrived = QDateTime::currentDateTime();
    // The archive gets the received pieces joined with nothing between them, their line ends
    // untouched.
    p.recorder.runText(lines.join(QString()), arrived.toMSecsSinceEpoch());
    for (const QString& text : lines) {
        // An LF after the meter's CR arrives at the front of the next line.
        const QString line = withoutLineEnd(QString(text).remove(u'\n'));
        // Pieces holding only spaces or line ends are not emitted.
        if (line.trimmed().isEmpty())
            continue;
        emit reading({config_.name, id.reportedModel.isEmpty() ? id.modelCode : id.reportedModel,
                      id.serialNumber, line, line, QString(), arrived});
    }
}

void MeterWorker::armLogTimer() {
    // Example: if the download is three hours off, the timer fires in 60 s to look again. A time
    // already past gives 0 ms.
    const qint64 ms = parts_->clock.wallNow().msecsTo(nextLog_);
    // Looked at again within a minute, so a change of the clock is noticed.
    parts_->log.start(int(qBound(qint64(0), ms, qint64(kLogCheckMs))));
}

void MeterWorker::logDue() {
    const QDateTime now = parts_->clock.wallNow();
    // nextLog_ is computed from now, so after a clock jump over several due times only one
    // download becomes pending.
    if (now >= nextLog_) {
        nextLog_ = nextAt(*config_.logAt, now);
        logPending_ = true;
        if (online_)
            downloadLog();
    }
    // Armed again after every look, whether or not a download began.
    if (parts_)
        armLogTimer();
}

void MeterWorker::downloadLog() {
    if (stopping_)
        return;
    Parts& p = *parts_;
    MeterSession& s = p.session;
    // Cleared first. It is set again where the meter could not be asked for its log.
    logPending_ = false;
    const bool wasListening = s.state() == MeterSession::State::Listening;
    // Listening and the reading timer are paused for the exchanges below and resumed at the end.
    if (wasListening)
        s.stopListening(true);
    p.read.stop();
    const MeterSession::StatusResult status = s.queryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        logPending_ = true;
        lost(QStringLiteral("the link failed at the log download"));
        return;
    }
    // The identity is refreshed from this status, so numLogged is the count at the time of the
    // download.
    if (status.usable()) {
        p.identity = status.identity;
        const MeterIdentity& id = p.identity;
        const ArchiveMeter meter = ArchiveRecorder::meterOf(id);
        if (!id.hasLog || id.numLogged <= 0) {
            Journal::info(said(QStringLiteral("the log is empty")));
        } else {
            const QString header = id.percentFormat ? id.headerText : QString();
            const QDateTime started = QDateTime::currentDateTimeUtc();
            const MeterSession::LogResult log = s.downloadLog();
            const ArchiveItem block =
                ArchiveItem::block(ArchiveKind::kLog, config_.port, header, log.text, started);
            // archived is false when the block could only be kept waiting, and the message then
            // counts its lines instead.
            const ArchiveRecorder::LogNews news = p.recorder.logDownloaded(meter, block);
            Journal::notice(
                said(news.archived
                         ? QStringLiteral("log: %1 records, %2 new").arg(news.total).arg(news.fresh)
                         : QStringLiteral("log: %1 records, waiting to be "
                                          "archived")
                               .arg(block.lines.size())));
            // The block has already gone to the recorder when a link failure is acted on, and the
            // log is not kept pending.
            if (log.error == MeterSession::Error::LinkFailed) {
                lost(QStringLiteral("the link failed during the log download"));
                return;
            }
            // Erasing follows only a complete download with erase-after-log set.
            if (log.end != LogTransfer::End::Complete)
                Journal::warning(said(QStringLiteral("the log download ended early")));
            else if (config_.eraseAfterLog && !stopping_)
                eraseIfArchived(id.numLogged);
        }
    } else {
        logPending_ = true;
        sayOnce(QStringLiteral("the meter was busy at the log download; trying again in a minute"));
        // A busy meter keeps the log pending. logRetry asks again in a minute, but only if the
        // meter is still online then.
        p.logRetry.start(kLogRetryMs);
    }
    if (stopping_)
        return;
    // Listening resumes only if it was running. Otherwise scheduleReading resumes timed readings,
    // counting the slots missed during the download.
    if (wasListening && !s.startListening()) {
        lost(QStringLiteral("the port failed when listening began again"));
        return;
    }
    scheduleReading();
}

void MeterWorker::eraseIfArchived(int numLogged) {
    Parts& p = *parts_;
    const ArchiveMeter meter = ArchiveRecorder::meterOf(p.identity);
    // left is the number of records missing from the archive, or negative when the archive cannot
    // tell. Only 0 leads to erasing.
    const int left = p.recorder.unarchivedInLog(meter, numLogged);
    if (left != 0) {
        Journal::warning(said(left < 0 ? QStringLiteral("the log is not erased: the archive cannot "
                                                        "say whether it holds every record")
                                       : QStringLiteral("the log is not erased: %1 records are "
                                                        "not archived")
                                             .arg(left)));
        return;
    }
    const MeterSession::CommandResult erased = p.session.eraseLog();
    // The erase counts only when the exchange worked and the reply reads as an erase. The recorder
    // is told only then.
    if (erased.ok() && MeterControl::logErased(erased.reply)) {
        p.recorder.logErased(meter);
        Journal::notice(said(QStringLiteral("log erased")));
    } else {
        Journal::warning(said(QStringLiteral("the meter did not erase its log (\"%1\")")
                                  .arg(withoutLineEnd(erased.reply))));
    }
}

void MeterWorker::emitStatus(const QString& status) {
    // topic_ is the serial number once the meter is identified, and the section name before that.
    emit statusChanged(topic_, status);
}
