/*
 * Stands between the live sessions and the archive so that what cannot be written now is kept and
 * written later. Each submission tries ready first. ready opens the database lazily (server or
 * file, falling back to the file when the server's schema is newer), drains waiting_ together with
 * what the spool holds from killed programs, ends interrupted runs once and appends the live run's
 * pending lines. When a write fails, failed drops the connection, doubles a pause from 1 to 60
 * seconds and arms a single-shot timer whose retry calls ready again. The live run sits in run_:
 * its text is split into lines as it arrives, run.archived counts the lines already in, and the
 * spool receives lines only while the archive fails.
 */
#include "core/archive/ArchiveRecorder.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/Attribution.h"
#include "core/session/MeterIdentity.h"
#include "core/settings/AppState.h"
#include "core/settings/SystemClock.h"

#include <utility>

namespace {
// The pause before the next try, in seconds: the first failure waits 1, and each further one
// doubles it, up to 60.
constexpr double kFirstPause = 1;
constexpr double kLongestPause = 60;

// A run is begun from its heading alone; its lines are appended one by one afterwards.
ArchiveItem headingOf(const ArchiveItem& item) {
    ArchiveItem heading = item;
    heading.lines.clear();
    heading.arrivals.clear();
    return heading;
}
} // namespace

// A clock may be given; without one the recorder owns a SystemClock. The retry timer belongs to
// this object and fires retry.
ArchiveRecorder::ArchiveRecorder(QObject* parent, const QString& spoolFolder, const Clock* clock)
    : QObject(parent), location_(ArchiveDatabase::defaultPath()), spool_(spoolFolder),
      ownClock_(clock ? nullptr : std::make_unique<SystemClock>()),
      clock_(clock ? clock : ownClock_.get()), retryTimer_(this) {
    // Single-shot: each failure starts it again with that failure's pause.
    retryTimer_.setSingleShot(true);
    connect(&retryTimer_, &QTimer::timeout, this, &ArchiveRecorder::retry);
}

ArchiveRecorder::~ArchiveRecorder() = default;

ArchiveMeter ArchiveRecorder::meterOf(const AppState& state) {
    return {state.modelCode, state.serialNumber, state.firmwareVersion};
}

ArchiveMeter ArchiveRecorder::meterOf(const MeterIdentity& identity) {
    return {identity.modelCode, identity.serialNumber, identity.firmwareVersion};
}

// Drops the writer before the database it was made on and clears the failure state, so the next
// ready opens the new place at once and ends its interrupted runs too. spoolTaken_ stays set
// because the spool's entries are already in waiting_.
void ArchiveRecorder::relocate() {
    writer_.reset();
    database_.reset();
    failing_ = false;
    pauseSeconds_ = 0;
    retryAt_ = 0;
    runsClosed_ = false;
}

// The same path keeps the open archive.
void ArchiveRecorder::setLocation(const QString& path) {
    if (path == location_)
        return;
    location_ = path;
    relocate();
}

// A new server may be refused, or ask for a password, all over again.
void ArchiveRecorder::setServer(const QString& connection) {
    if (connection == server_)
        return;
    server_ = connection;
    serverRefused_ = false;
    passwordAsked_ = false;
    relocate();
}

// Always reopens and tries at once, so queued items go in as soon as the password works.
void ArchiveRecorder::setPassword(const QString& password) {
    password_ = password;
    relocate();
    ready();
}

// A run kept in the spool counts as one more waiting item.
int ArchiveRecorder::waiting() const {
    return int(waiting_.size()) + (run_ && run_->kept ? 1 : 0);
}

// Emits only when the count changes; 0 sends an empty text. With 3 waiting on a server it reads
// "Archive server unreachable: 3 items waiting".
void ArchiveRecorder::tellBacklog() {
    const int count = waiting();
    if (count == backlogTold_)
        return;
    backlogTold_ = count;
    const QString items =
        count == 1 ? QStringLiteral("1 item") : QStringLiteral("%1 items").arg(count);
    emit backlog(count == 0   ? QString()
                 : onServer() ? QStringLiteral("Archive server unreachable: %1 waiting").arg(items)
                              : QStringLiteral("Archive unavailable: %1 waiting").arg(items));
}

void ArchiveRecorder::failed(const QString& why) {
    // The next try opens the archive again: a full disk may have room by then, a server that
    // restarts answers again.
    writer_.reset();
    database_.reset();
    // 0 becomes 1, then 2, 4 and so on up to 32; 32 doubled is 64, held at 60, and it stays there
    // until ready succeeds.
    pauseSeconds_ = pauseSeconds_ == 0 ? kFirstPause : std::min(pauseSeconds_ * 2, kLongestPause);
    retryAt_ = clock_->nowSeconds() + pauseSeconds_;
    retryTimer_.start(int(pauseSeconds_ * 1000));
    // There is one message per series of failures; ready clears failing_ when it gets through.
    if (!failing_) {
        failing_ = true;
        emit unavailable(QStringLiteral("Readings are not being archived: ") + why);
    }
    tellBacklog();
}

// Called by the retry timer. There is nothing to do when disabled, or when nothing failed, nothing
// waits and the spool was already taken.
void ArchiveRecorder::retry() {
    // The first try also takes over what killed programs left.
    if (enabled_ && (failing_ || waiting() > 0 || !spoolTaken_))
        ready();
}

// Reuses the open archive. Otherwise it opens the server or the file afresh and, only on success,
// makes a writer for it. On failure it calls failed and returns null.
ArchiveDatabase* ArchiveRecorder::database() {
    if (database_ && database_->isOpen())
        return database_.get();
    auto database = std::make_unique<ArchiveDatabase>();
    QString error;
    bool opened = onServer() ? database->openServer(server_, error, password_)
                             : database->openFile(location_, error);
    if (!opened && onServer() && database->refusedNewer()) {
        // Trying again will not make this program newer: the file on this computer it is.
        serverRefused_ = true;
        emit unavailable(QStringLiteral("The archive server cannot be used: %1.  Readings are "
                                        "archived on this computer instead.")
                             .arg(error));
        // The file at location_ is opened in the server's place, with its own error if that fails
        // too.
        opened = database->openFile(location_, error);
    }
    if (!opened) {
        // The password is asked for once per server, and setServer allows it again. The failure
        // still goes through failed and its pauses.
        if (onServer() && ArchiveDatabase::wantsPassword(error) && !passwordAsked_) {
            passwordAsked_ = true;
            emit passwordWanted(server_);
        }
        failed(error);
        return nullptr;
    }
    database_ = std::move(database);
    writer_ = std::make_unique<ArchiveWriter>(*database_, Attribution::current());
    return database_.get();
}

// Nothing is tried while disabled or before a failure's pause is over, so calls during a pause
// cost nothing.
bool ArchiveRecorder::ready() {
    if (!enabled_ || (failing_ && clock_->nowSeconds() < retryAt_) || !database())
        return false;
    if (!spoolTaken_) {
        spoolTaken_ = true;
        // What killed programs left goes ahead of what this program queued, and the order is kept.
        waiting_ = spool_.left() + waiting_;
    }
    int archived = 0;
    QString error;
    // An entry leaves the queue only after it went in; on a failure, it and every entry behind it
    // stay for the next try.
    while (!waiting_.isEmpty()) {
        if (!archive(waiting_.first(), error)) {
            failed(error);
            return false;
        }
        waiting_.removeFirst();
        ++archived;
    }
    // Only after what they left is in: the runs of killed programs end with their last line.
    if (!runsClosed_ && !writer_->endInterruptedRuns(error)) {
        failed(error);
        return false;
    }
    runsClosed_ = true;
    // The live run is begun once, with its kept entry's origin if it has one, and then its lines
    // not yet archived are appended. When it was kept, its spool entry is done and counts as
    // archived.
    if (run_) {
        const bool wasKept = run_->kept.has_value();
        const ArchiveItem heading = headingOf(run_->item);
        const QString origin = wasKept ? run_->kept->origin : QString();
        if ((run_->id == 0 &&
             !writer_->beginRunOnce(run_->meter, heading, origin, run_->id, error)) ||
            !flushRun(error)) {
            failed(error);
            return false;
        }
        if (wasKept) {
            spool_.done(*run_->kept);
            run_->kept.reset();
            ++archived;
        }
    }
    // Success ends the series of pauses.
    failing_ = false;
    pauseSeconds_ = 0;
    retryTimer_.stop();
    // After 3 items this reads "The archive can be written again: 3 waiting items archived."
    if (archived > 0)
        emit caughtUp(QStringLiteral("%1: %2 waiting %3 archived.")
                          .arg(onServer() ? QStringLiteral("The archive server answers again")
                                          : QStringLiteral("The archive can be written again"))
                          .arg(archived)
                          .arg(archived == 1 ? QStringLiteral("item") : QStringLiteral("items")));
    tellBacklog();
    return true;
}

bool ArchiveRecorder::write(const ArchiveSpool::Entry& entry, ArchiveWriter::LogNews& news,
                            QString& error) {
    using Type = ArchiveSpool::Entry::Type;
    if (!entry.origin.isEmpty()) {
        // Sent before, and it went in, but the answer was lost: it is archived.
        bool found = false;
        qint64 item = 0;
        if (!writer_->findOrigin(entry.origin, found, item, error))
            return false;
        if (found)
            return true;
    }
    // The entry's origin goes with the row, so a try after a lost answer finds it above. Log and
    // Item entries each have their own writer call, and any other type is an event.
    writer_->setProvenance({entry.origin, std::nullopt, {}, {}});
    qint64 id = 0;
    return entry.type == Type::Log ? writer_->archiveLog(entry.meter, entry.item, news, error)
           : entry.type == Type::Item
               ? writer_->archiveItem(entry.meter, entry.item, id, error)
               : writer_->recordEvent(entry.meter, entry.event, entry.detail, error);
}

// Lines leave the entry as they go in, and firstSeq moves on with them. From lines [a, b, c] at
// firstSeq 2, if c fails, a and b are in at 2 and 3, and the entry keeps [c] at 4.
bool ArchiveRecorder::writeRun(ArchiveSpool::Entry& run, QString& error) {
    // A run begun in another archive goes on as a run of its own here.
    const QString here = onServer() ? server_ : location_;
    // A run id from another archive means nothing here, so the run is begun anew and numbered from
    // 0.
    if (run.run != 0 && run.location != here) {
        run.run = 0;
        run.firstSeq = 0;
    }
    if (run.run == 0 &&
        !writer_->beginRunOnce(run.meter, headingOf(run.item), run.origin, run.run, error))
        return false;
    // Recorded so that a later try in another archive is seen as one.
    run.location = here;
    // What went in stays in: a try after a failure goes on from the first line that did not.
    while (!run.item.lines.isEmpty()) {
        // There may be fewer arrivals than lines; a missing one is -1.
        if (!writer_->appendRunLine(run.run, run.firstSeq, run.item.lines.first(),
                                    run.item.arrivals.value(0, -1), error))
            return false;
        ++run.firstSeq;
        run.item.lines.removeFirst();
        if (!run.item.arrivals.isEmpty())
            run.item.arrivals.removeFirst();
    }
    // A set end means the run ended normally.
    if (run.item.ended.isValid())
        return writer_->endRun(run.run, run.item.ended, error);
    // Left by a program that was killed: the run ended with it.
    return writer_->endRun(run.run, QDateTime::currentDateTimeUtc(), error, true);
}

// The spool entry is finished only when the write succeeded; news is filled only by log entries.
bool ArchiveRecorder::archive(ArchiveSpool::Entry& entry, QString& error,
                              ArchiveWriter::LogNews* news) {
    ArchiveWriter::LogNews unused;
    const bool done = entry.type == ArchiveSpool::Entry::Type::Run
                          ? writeRun(entry, error)
                          : write(entry, news ? *news : unused, error);
    if (done)
        spool_.done(entry);
    return done;
}

// Returns true only when the entry went in now. While disabled, nothing is kept. Otherwise a
// failed entry waits in waiting_ and is kept in the spool unless it already has a spool file.
bool ArchiveRecorder::submit(ArchiveSpool::Entry entry, ArchiveWriter::LogNews& news) {
    if (!enabled_)
        return false;
    if (ready()) {
        QString error;
        if (archive(entry, error, &news))
            return true;
        failed(error);
    }
    if (entry.file.isEmpty())
        spool_.keep(entry);
    waiting_.append(std::move(entry));
    tellBacklog();
    return false;
}

// fresh counts the download's new records only when it was archived now; while it waits, fresh is
// 0.
ArchiveRecorder::LogNews ArchiveRecorder::logDownloaded(const ArchiveMeter& meter,
                                                        const ArchiveItem& download) {
    LogNews news;
    news.total = int(download.lines.size());
    ArchiveWriter::LogNews written;
    news.archived = submit({ArchiveSpool::Entry::Type::Log, meter, download}, written);
    news.fresh = news.archived ? written.fresh : 0;
    return news;
}

void ArchiveRecorder::blockFetched(const ArchiveMeter& meter, const ArchiveItem& block) {
    ArchiveWriter::LogNews unused;
    submit({ArchiveSpool::Entry::Type::Item, meter, block}, unused);
}

void ArchiveRecorder::recordEvent(const ArchiveMeter& meter, const QString& event,
                                  const QString& detail) {
    ArchiveWriter::LogNews unused;
    submit({ArchiveSpool::Entry::Type::Event, meter, {}, event, detail}, unused);
}

// Notes go straight in and are never queued: the caller gets the error instead.
bool ArchiveRecorder::addNote(qint64 item, const QString& text, QString& error) {
    if (!database()) {
        error = QStringLiteral("the archive cannot be opened");
        return false;
    }
    return writer_->addNote(item, text, error);
}

// An erase is an ordinary event on the trail; ArchivePush empties the meter's log when it replays
// one.
void ArchiveRecorder::logErased(const ArchiveMeter& meter) {
    recordEvent(meter, ArchiveContent::kErase, QString());
}

// -1 when the archive cannot be written now.
int ArchiveRecorder::unarchivedInLog(const ArchiveMeter& meter, int numLogged) {
    return ready() ? writer_->unarchivedInLog(meter, numLogged) : -1;
}

// Spools the part of the live run not archived yet, with its run id and first sequence number. The
// kept copy then drops its lines: they are in the spool, and later lines are added there one by
// one.
void ArchiveRecorder::keepRun() {
    Run& run = *run_;
    ArchiveSpool::Entry entry{ArchiveSpool::Entry::Type::Run, run.meter, headingOf(run.item)};
    entry.item.lines = run.item.lines.mid(run.archived);
    entry.item.arrivals = run.item.arrivals.mid(run.archived);
    entry.run = run.id;
    entry.firstSeq = run.archived;
    entry.location = onServer() ? server_ : location_;
    spool_.keep(entry);
    entry.item.lines.clear();
    entry.item.arrivals.clear();
    run.kept = std::move(entry);
    tellBacklog();
}

void ArchiveRecorder::runStarted(const ArchiveMeter& meter, const ArchiveItem& heading) {
    // A run that was never said to end ends where the next begins.
    if (run_)
        runEnded(heading.started);
    // The new run starts with id 0 and nothing archived; if the archive cannot be written now, it
    // is spooled at once.
    run_ = Run{meter, heading, 0, 0, QString(), false, std::nullopt};
    if (enabled_ && !ready())
        keepRun();
}

// run.archived moves only after a line went in, so after a failure the next try starts at that
// same line.
bool ArchiveRecorder::flushRun(QString& error) {
    Run& run = *run_;
    while (run.archived < run.item.lines.size()) {
        const int i = run.archived;
        if (!writer_->appendRunLine(run.id, i, run.item.lines[i], run.item.arrivals[i], error))
            return false;
        ++run.archived;
    }
    return true;
}

// Ignored when there is no live run.
void ArchiveRecorder::runText(const QString& text, qint64 arrivedMs) {
    if (!run_)
        return;
    Run& run = *run_;
    const qsizetype before = run.item.lines.size();
    // Lines end at LF, CR LF or a lone CR, as the workspace shows them.
    for (const QChar c : text) {
        // afterCR lives in the run, so a CR ending one chunk and an LF starting the next still
        // make one break. "a\r\nb\rc" gives the lines a and b and leaves c partial; every line of
        // a chunk gets the chunk's arrival.
        const bool crLf = c == u'\n' && run.afterCR;
        run.afterCR = c == u'\r';
        if (crLf)
            continue;
        if (c == u'\n' || c == u'\r') {
            run.item.lines.append(std::exchange(run.partial, QString()));
            run.item.arrivals.append(arrivedMs);
        } else {
            run.partial += c;
        }
    }
    // Nothing more happens when disabled or when no line ended; ready itself appends the new lines
    // when the archive works.
    if (!enabled_ || run.item.lines.size() == before || ready())
        return;
    // The archive fails: the new lines wait, kept line by line.
    if (!run.kept) {
        // The first failure keeps the whole unarchived rest; after that, only the new lines go to
        // the kept file.
        keepRun();
        return;
    }
    for (qsizetype i = before; i < run.item.lines.size(); ++i)
        spool_.addRunLine(*run.kept, run.item.lines[i], arrivedMs);
}

// run_ is cleared before anything is submitted, so the ready inside submit no longer treats this
// run as live.
void ArchiveRecorder::runEnded(const QDateTime& ended) {
    if (!run_)
        return;
    Run run = std::move(*run_);
    run_.reset();
    // A last line without its end is kept as the workspace keeps it.
    if (!run.partial.isEmpty()) {
        run.item.lines.append(run.partial);
        // The partial line takes the last line's arrival, or -1 when the run has none.
        run.item.arrivals.append(run.item.arrivals.isEmpty() ? -1 : run.item.arrivals.last());
    }
    run.item.ended = ended;
    // While disabled, the run is dropped.
    if (!enabled_)
        return;
    ArchiveSpool::Entry entry{ArchiveSpool::Entry::Type::Run, run.meter, headingOf(run.item)};
    // The loop starts at the partial line, if there is one, because it is the only line the file
    // does not hold yet: with 5 lines kept and the partial x, only x at index 5 is added.
    if (run.kept) {
        // The lines the file holds, and now its end.
        for (qsizetype i = run.item.lines.size() - (run.partial.isEmpty() ? 0 : 1);
             i < run.item.lines.size(); ++i)
            spool_.addRunLine(*run.kept, run.item.lines[i], run.item.arrivals[i]);
        spool_.endRun(*run.kept, ended);
        // The entry becomes the kept one, so what the spool knows of it goes along to submit.
        entry = *run.kept;
    }
    entry.item.ended = ended;
    entry.item.lines = run.item.lines.mid(run.archived);
    entry.item.arrivals = run.item.arrivals.mid(run.archived);
    entry.run = run.id;
    entry.firstSeq = run.archived;
    entry.location = onServer() ? server_ : location_;
    ArchiveWriter::LogNews unused;
    submit(std::move(entry), unused);
}
