/*
 * Writes entries into the SQL archive, each in one transaction. begin opens it, meterId finds or
 * adds the meter row, insertItem and insertLines store the item and its lines, appendAudit chains
 * an audit row onto the last row's hash, and finish commits or rolls back. A log download stores
 * only the records not already in the archived log, which archivedLog rebuilds from the downloads
 * since the last erase. A run is opened, fed line by line outside any transaction, and closed;
 * runs whose process has gone are closed as interrupted. The provenance in next_ is cleared by
 * finish and by a failed begin.
 */
#include "core/archive/ArchiveWriter.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/NewRecords.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// The lines of an item as the archive holds them, for the hash of its audit row: an arrival
// time that is not a time is none.
void withLines(AuditChain::Content& content, const QStringList& lines,
               const QList<qint64>& arrivals) {
    content.lines = lines;
    content.arrivals.clear();
    // The arrivals are padded to the line count with -1. A log download passes none, so three
    // lines hash with -1, -1, -1.
    for (qsizetype i = 0; i < lines.size(); ++i)
        content.arrivals.append(i < arrivals.size() && arrivals[i] >= 0 ? arrivals[i] : -1);
}

// Text is never NULL in the archive: an empty field is an empty text.
QVariant text(const QString& value) {
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

QVariant arrivalValue(const QList<qint64>& arrivals, qsizetype i) {
    // A missing or negative arrival binds as a null QVariant, stored as NULL. These are the same
    // cases that withLines hashes as -1.
    return i < arrivals.size() && arrivals[i] >= 0 ? QVariant(arrivals[i]) : QVariant();
}
} // namespace

ArchiveWriter::ArchiveWriter(ArchiveDatabase& database, Attribution who)
    : database_(database), who_(std::move(who)) {}

bool ArchiveWriter::fail(const QSqlQuery& query, QString& error) {
    error = query.lastError().text();
    return false;
}

bool ArchiveWriter::begin(QString& error) {
    if (database_.beginWrite(error))
        return true;
    // After a failed begin the pending provenance is dropped, so it cannot attach itself to a
    // later write.
    next_ = {};
    return false;
}

bool ArchiveWriter::findOrigin(const QString& origin, bool& found, qint64& item, QString& error) {
    QSqlQuery q(database_.db());
    q.prepare(QStringLiteral("SELECT item_id FROM audit WHERE origin = ?"));
    q.addBindValue(origin);
    if (!q.exec())
        return fail(q, error);
    // No audit row with this origin gives found false and item 0. The function returns false only
    // when the query fails.
    found = q.next();
    item = found ? q.value(0).toLongLong() : 0;
    return true;
}

bool ArchiveWriter::finish(bool ok, QString& error) {
    // Provenance lasts for one transaction only and is cleared whether or not it commits.
    next_ = {};
    QSqlDatabase& db = database_.db();
    if (ok && db.commit())
        return true;
    // When the commit fails, error takes the database's text. When ok was already false, the
    // failing step's error is kept. The transaction is rolled back in both cases.
    if (ok)
        error = db.lastError().text();
    db.rollback();
    return false;
}

// With create false nothing is written, and id 0 means the meter was never archived. With create
// true a new meter is inserted, and then its last_seen and firmware are updated.
bool ArchiveWriter::meterId(const ArchiveMeter& meter, bool create, qint64& id, QString& error) {
    QSqlQuery q(database_.db());
    const QString now = archiveTime(QDateTime::currentDateTimeUtc());
    if (create) {
        // Two programs that meet a new meter at once: one row, and each finds it.
        q.prepare(QStringLiteral("INSERT INTO meters (model, serial, firmware, first_seen, "
                                 "last_seen) VALUES (?, ?, ?, ?, ?) ON CONFLICT (model, serial) "
                                 "DO NOTHING"));
        for (const QVariant& v : {text(meter.model), text(meter.serial), text(meter.firmware),
                                  QVariant(now), QVariant(now)})
            q.addBindValue(v);
        if (!q.exec())
            return fail(q, error);
    }
    q.prepare(QStringLiteral("SELECT id, firmware FROM meters WHERE model = ? AND serial = ?"));
    q.addBindValue(text(meter.model));
    q.addBindValue(text(meter.serial));
    if (!q.exec())
        return fail(q, error);
    // No row gives id 0 and success, so callers can tell an unknown meter from a failed query.
    if (!q.next()) {
        id = 0;
        return true;
    }
    id = q.value(0).toLongLong();
    if (!create)
        return true;
    // The update also holds the meter's row to the end of the transaction: two writers of one
    // meter take turns, and the second sees what the first archived.
    const QString firmware = meter.firmware.isEmpty() ? q.value(1).toString() : meter.firmware;
    q.prepare(QStringLiteral("UPDATE meters SET last_seen = ?, firmware = ? WHERE id = ?"));
    q.addBindValue(now);
    q.addBindValue(text(firmware));
    q.addBindValue(id);
    return q.exec() || fail(q, error);
}

// A lineCount below zero marks an open run: its ended is stored as NULL and its line_count as 0
// until closeRun fills them. An invalid start or end becomes the current UTC time. The audit
// content built here is handed back through content, for the caller to complete with the lines.
bool ArchiveWriter::insertItem(qint64 meter, const ArchiveItem& item, int lineCount, int newCount,
                               int logKept, qint64& id, QString& error,
                               AuditChain::Content* content) {
    // Only a run that is still going on has no end.
    const bool run = lineCount < 0;
    const QDateTime ended = item.ended.isValid() ? item.ended : QDateTime::currentDateTimeUtc();
    AuditChain::Content c;
    c.meterId = meter;
    c.kind = item.kind;
    c.started =
        archiveTime(item.started.isValid() ? item.started : QDateTime::currentDateTimeUtc());
    c.ended = run ? QString() : archiveTime(ended);
    c.port = item.port;
    c.header = item.header;
    c.lineCount = std::max(lineCount, 0);
    c.newCount = newCount;
    c.logKept = logKept;
    QSqlQuery q(database_.db());
    q.prepare(QStringLiteral(
        "INSERT INTO items (meter_id, kind, started, ended, port, header, "
        "line_count, new_count, log_kept, user_name, host, process_id) VALUES (?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    q.addBindValue(meter);
    q.addBindValue(text(c.kind));
    q.addBindValue(c.started);
    q.addBindValue(run ? QVariant() : QVariant(c.ended));
    q.addBindValue(text(c.port));
    q.addBindValue(text(c.header));
    q.addBindValue(c.lineCount);
    q.addBindValue(newCount);
    q.addBindValue(logKept);
    // Who it is by; the computer and process that write it, which alone can tell whether a run
    // left open is still going on.
    q.addBindValue(text(who().user));
    q.addBindValue(text(who_.host));
    q.addBindValue(QCoreApplication::applicationPid());
    // RETURNING gives the new id as the statement's one row; when no row comes back, that is
    // treated as a failure too.
    if (!q.exec() || !q.next())
        return fail(q, error);
    id = q.value(0).toLongLong();
    if (content)
        *content = std::move(c);
    return true;
}

// Lines are numbered firstSeq onward: firstSeq 5 with three lines gives seq 5, 6 and 7. The
// statement is prepared once and rebound for each line, and the first line that fails stops the
// loop with its error.
bool ArchiveWriter::insertLines(qint64 item, int firstSeq, const QStringList& lines,
                                const QList<qint64>& arrivals, QString& error) {
    QSqlQuery q(database_.db());
    q.prepare(
        // A line sent again (its first sending went in, its answer was lost) is stored once.
        QStringLiteral("INSERT INTO lines (item_id, seq, text, arrived) VALUES (?, ?, ?, ?) ON "
                       "CONFLICT (item_id, seq) DO NOTHING"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        q.bindValue(0, item);
        q.bindValue(1, firstSeq + int(i));
        q.bindValue(2, text(lines[i]));
        q.bindValue(3, arrivalValue(arrivals, i));
        if (!q.exec())
            return fail(q, error);
    }
    return true;
}

// The audit trail is locked first, so no other writer can append between reading the last hash and
// inserting this row. The new row's prev_hash is that hash, or the chain's origin when the trail
// is empty. The content hash comes from known when the caller built it; otherwise ArchiveContent
// recomputes it from the stored item.
bool ArchiveWriter::appendAudit(qint64 meter, qint64 item, const QString& event,
                                const QString& detail, QString& error,
                                const AuditChain::Content* known) {
    QSqlDatabase& db = database_.db();
    if (!database_.lockAuditTrail(error))
        return false;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT hash FROM audit ORDER BY id DESC LIMIT 1")))
        return fail(q, error);
    const QString previous = q.next() ? q.value(0).toString() : AuditChain::origin();
    QString content;
    if (known)
        content = AuditChain::contentHash(*known);
    else if (!ArchiveContent::hashFor(db, event, item, content, error))
        return false;
    const QDateTime now = QDateTime::currentDateTime();
    const Attribution& who = this->who();
    // Time stamps set in next_ take precedence. Otherwise the local stamp is the ISO time with
    // milliseconds followed by the zone abbreviation.
    AuditChain::Row row{next_.atUtc.isEmpty() ? archiveTime(now) : next_.atUtc,
                        next_.atLocal.isEmpty() ? now.toString(Qt::ISODateWithMs) +
                                                      QLatin1Char(' ') + now.timeZoneAbbreviation()
                                                : next_.atLocal,
                        who.user,
                        who.host,
                        who.version,
                        meter,
                        item,
                        event,
                        detail};
    q.prepare(QStringLiteral("INSERT INTO audit (at_utc, at_local, user_name, host, version, "
                             "meter_id, item_id, event, detail, content_hash, prev_hash, hash, "
                             "origin) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    // A meter or item of 0 is stored as NULL, and so is an empty origin.
    for (const QVariant& v :
         {QVariant(row.atUtc), QVariant(row.atLocal), text(row.user), text(row.host),
          text(row.version), meter ? QVariant(meter) : QVariant(),
          item ? QVariant(item) : QVariant(), text(event), text(detail), QVariant(content),
          QVariant(previous), QVariant(AuditChain::rowHash(previous, row, content)),
          next_.origin.isEmpty() ? QVariant() : QVariant(next_.origin)})
        q.addBindValue(v);
    return q.exec() || fail(q, error);
}

bool ArchiveWriter::archivedLog(qint64 meterId, QStringList& log, QString& error) {
    log.clear();
    QSqlQuery q(database_.db());
    // The log as it stood at the meter's last download since its last erase: each download keeps
    // the end of the one before (log_kept records) and adds its own new ones.
    q.prepare(QStringLiteral("SELECT MAX(id) FROM audit WHERE meter_id = ? AND event = ?"));
    q.addBindValue(meterId);
    q.addBindValue(ArchiveContent::kErase);
    if (!q.exec() || !q.next())
        return fail(q, error);
    // With no erase recorded, erased is 0, and all of the meter's archived log downloads are
    // taken.
    const qint64 erased = q.value(0).isNull() ? 0 : q.value(0).toLongLong();
    q.prepare(QStringLiteral("SELECT items.id, items.log_kept FROM items JOIN audit ON "
                             "audit.item_id = items.id AND audit.event = ? WHERE items.meter_id = "
                             "? AND items.kind = ? AND audit.id > ? ORDER BY items.id DESC"));
    q.addBindValue(ArchiveContent::kArchived);
    q.addBindValue(meterId);
    q.addBindValue(ArchiveKind::kLog);
    q.addBindValue(erased);
    if (!q.exec())
        return fail(q, error);
    QList<std::pair<qint64, qint64>> downloads; // newest first
    while (q.next())
        downloads.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
    QList<QStringList> parts; // newest first
    qint64 need = -1;         // records wanted from the next older download; -1: all
    for (const auto& [item, kept] : downloads) {
        // When need reaches 0, the newer downloads already hold the whole of the kept log.
        if (need == 0)
            break;
        QSqlQuery lines(database_.db());
        lines.setForwardOnly(true);
        lines.prepare(QStringLiteral("SELECT text FROM lines WHERE item_id = ? ORDER BY seq"));
        lines.addBindValue(item);
        if (!lines.exec())
            return fail(lines, error);
        QStringList own;
        while (lines.next())
            own.append(lines.value(0).toString());
        if (need >= 0 && need <= own.size()) {
            parts.append(own.mid(own.size() - need));
            break;
        }
        // For example, the newest download stored 4 lines with log_kept 10, so need becomes 10. An
        // older one with 6 lines is taken whole, and need becomes min(4, its log_kept). When need
        // fits inside a download, only its last need lines are taken, and the walk stops.
        need = need < 0 ? kept : std::min<qint64>(need - own.size(), kept);
        parts.append(std::move(own));
    }
    // Parts were gathered newest first, so they are joined oldest first to restore the log's
    // order.
    for (qsizetype i = parts.size() - 1; i >= 0; --i)
        log += parts[i];
    return true;
}

// Everything happens in one transaction. The log as archived so far is compared with the download
// by NewRecords::split, and only the lines from firstNew on are stored, numbered from 0. kept is
// recorded as log_kept, so that archivedLog can later rebuild the whole log. news receives the
// download's total and fresh counts and the new item's id.
bool ArchiveWriter::archiveLog(const ArchiveMeter& meter, const ArchiveItem& download,
                               LogNews& news, QString& error) {
    if (!begin(error))
        return false;
    qint64 meterRow = 0;
    QStringList before;
    bool ok = meterId(meter, true, meterRow, error) && archivedLog(meterRow, before, error);
    // When the meter or its earlier log could not be read, the default split only fills news, and
    // because ok stays false nothing more is written.
    const NewRecords::Split split =
        ok ? NewRecords::split(before, download.lines) : NewRecords::Split{};
    const qsizetype kept = split.kept;
    const QStringList fresh = download.lines.mid(split.firstNew);
    news.total = int(download.lines.size());
    news.fresh = int(fresh.size());
    AuditChain::Content content;
    ok = ok &&
         insertItem(meterRow, download, news.total, news.fresh, int(kept), news.item, error,
                    &content) &&
         insertLines(news.item, 0, fresh, {}, error);
    // A log has no arrival times, so each stored line hashes with -1.
    if (ok)
        withLines(content, fresh, {});
    ok = ok &&
         appendAudit(
             meterRow, news.item, ArchiveContent::kArchived,
             QStringLiteral("log download: %1 records, %2 new").arg(news.total).arg(news.fresh),
             error, &content);
    return finish(ok, error);
}

// Stores a whole fetch or block: one item, every line numbered from 0 with its arrival time, and
// an archived audit row that gives the kind and the line count. All of it is committed together or
// not at all.
bool ArchiveWriter::archiveItem(const ArchiveMeter& meter, const ArchiveItem& item, qint64& id,
                                QString& error) {
    if (!begin(error))
        return false;
    qint64 meterRow = 0;
    const int count = int(item.lines.size());
    AuditChain::Content content;
    bool ok = meterId(meter, true, meterRow, error) &&
              insertItem(meterRow, item, count, count, 0, id, error, &content) &&
              insertLines(id, 0, item.lines, item.arrivals, error);
    if (ok)
        withLines(content, item.lines, item.arrivals);
    ok = ok &&
         appendAudit(meterRow, id, ArchiveContent::kArchived,
                     QStringLiteral("%1: %2 lines").arg(item.kind).arg(count), error, &content);
    return finish(ok, error);
}

// Opens a run as an item with no end and no lines, plus a run-started audit row. Because no
// content is passed, that row's content hash is recomputed from the database.
bool ArchiveWriter::beginRun(const ArchiveMeter& meter, const ArchiveItem& heading, qint64& id,
                             QString& error) {
    if (!begin(error))
        return false;
    const ArchiveItem& open = heading;
    qint64 meterRow = 0;
    const bool ok = meterId(meter, true, meterRow, error) &&
                    insertItem(meterRow, open, -1, 0, 0, id, error) &&
                    appendAudit(meterRow, id, ArchiveContent::kRunStarted, heading.kind, error);
    return finish(ok, error);
}

// A run sent again with the same origin is not opened twice; the item of the audit row that holds
// the origin is returned instead. Otherwise the origin is set as provenance for the run-started
// row.
bool ArchiveWriter::beginRunOnce(const ArchiveMeter& meter, const ArchiveItem& heading,
                                 const QString& origin, qint64& id, QString& error) {
    bool found = false;
    if (!origin.isEmpty() && !findOrigin(origin, found, id, error))
        return false;
    if (found)
        return true;
    setProvenance({origin, std::nullopt, {}, {}});
    return beginRun(meter, heading, id, error);
}

// seq is the line's place in the run. insertLines skips a seq that is already stored, so a resent
// line changes nothing.
bool ArchiveWriter::appendRunLine(qint64 run, int seq, const QString& text, qint64 arrivedMs,
                                  QString& error) {
    // One line, one statement: SQLite commits it on its own, so a kill loses no whole line.
    return insertLines(run, seq, {text}, {arrivedMs}, error);
}

// Within one transaction, sets the end and counts the stored lines into line_count and new_count,
// but only while ended is still NULL, and then audits the event.
bool ArchiveWriter::closeRun(qint64 run, const QDateTime& ended, const QString& event,
                             QString& error) {
    if (!begin(error))
        return false;
    QSqlQuery q(database_.db());
    q.prepare(QStringLiteral("SELECT meter_id FROM items WHERE id = ?"));
    q.addBindValue(run);
    bool ok = (q.exec() && q.next()) || fail(q, error);
    const qint64 meter = ok ? q.value(0).toLongLong() : 0;
    if (ok) {
        q.prepare(QStringLiteral("UPDATE items SET ended = ?, line_count = (SELECT COUNT(*) FROM "
                                 "lines WHERE item_id = ?), new_count = (SELECT COUNT(*) FROM "
                                 "lines WHERE item_id = ?) WHERE id = ? AND ended IS NULL"));
        for (const QVariant& v :
             {QVariant(archiveTime(ended)), QVariant(run), QVariant(run), QVariant(run)})
            q.addBindValue(v);
        ok = q.exec() || fail(q, error);
    }
    // A run that has ended already (its end was sent again) keeps its one end.
    if (ok && q.numRowsAffected() == 0)
        return finish(true, error);
    ok = ok && appendAudit(meter, run, event, QString(), error);
    return finish(ok, error);
}

bool ArchiveWriter::endRun(qint64 run, const QDateTime& ended, QString& error, bool interrupted) {
    return closeRun(run, ended,
                    interrupted ? ArchiveContent::kRunInterrupted : ArchiveContent::kRunEnded,
                    error);
}

// Finds runs that were started but never ended. Those written by a process on this host that no
// longer exists under /proc are closed as interrupted. Such a run's end is its last line's arrival
// time, or now when it has no lines. Runs from other hosts and from this process stay open.
bool ArchiveWriter::endInterruptedRuns(QString& error) {
    QSqlQuery q(database_.db());
    q.prepare(QStringLiteral("SELECT items.id, items.host, items.process_id, (SELECT MAX(arrived) "
                             "FROM lines WHERE lines.item_id = items.id) FROM items JOIN audit ON "
                             "audit.item_id = items.id AND audit.event = ? WHERE items.ended IS "
                             "NULL ORDER BY items.id"));
    q.addBindValue(ArchiveContent::kRunStarted);
    if (!q.exec())
        return fail(q, error);
    // The runs are collected first and closed afterwards, so closeRun's queries and transactions
    // do not run while this result is still being read.
    QList<std::pair<qint64, QDateTime>> over;
    while (q.next()) {
        // Only a run whose program has ended is over: another program on this computer, or
        // this one, may still be adding to it. It ended with its last line.
        const qint64 pid = q.value(2).toLongLong();
        const bool gone = q.value(1).toString() == who_.host &&
                          pid != QCoreApplication::applicationPid() &&
                          !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
        if (gone)
            over.append({q.value(0).toLongLong(),
                         q.value(3).isNull()
                             ? QDateTime::currentDateTimeUtc()
                             : QDateTime::fromMSecsSinceEpoch(q.value(3).toLongLong())});
    }
    // The first run that cannot be closed stops the rest, and its error is returned.
    for (const auto& [run, ended] : over)
        if (!closeRun(run, ended, ArchiveContent::kRunInterrupted, error))
            return false;
    return true;
}

bool ArchiveWriter::recordEvent(const ArchiveMeter& meter, const QString& event,
                                const QString& detail, QString& error) {
    if (!begin(error))
        return false;
    qint64 meterRow = 0;
    // A meter with neither model nor serial gets no meter row, so meterRow stays 0 and the event's
    // meter is stored as NULL.
    const bool ok = (!meter.known() || meterId(meter, true, meterRow, error)) &&
                    appendAudit(meterRow, 0, event, detail, error);
    return finish(ok, error);
}

// The note is stored in notes and audited against its item's meter. An item id with no row fails
// with its own message before anything is written.
bool ArchiveWriter::addNote(qint64 item, const QString& note, QString& error) {
    if (!begin(error))
        return false;
    QSqlQuery q(database_.db());
    q.prepare(QStringLiteral("SELECT meter_id FROM items WHERE id = ?"));
    q.addBindValue(item);
    bool ok = q.exec() || fail(q, error);
    if (ok && !q.next()) {
        error = QStringLiteral("there is no item %1").arg(item);
        ok = false;
    }
    const qint64 meter = ok ? q.value(0).toLongLong() : 0;
    if (ok) {
        q.prepare(QStringLiteral(
            "INSERT INTO notes (item_id, text, at_utc, user_name) VALUES (?, ?, ?, ?)"));
        for (const QVariant& v :
             {QVariant(item), text(note),
              QVariant(next_.atUtc.isEmpty() ? archiveTime(QDateTime::currentDateTimeUtc())
                                             : next_.atUtc),
              text(who().user)})
            q.addBindValue(v);
        ok = q.exec() || fail(q, error);
    }
    ok = ok && appendAudit(meter, item, ArchiveContent::kNote, note, error);
    return finish(ok, error);
}

// Only reads. For a meter that was never archived, all numLogged records are unarchived; otherwise
// the archived log's length is subtracted. For example, 50 logged with 42 archived gives 8, while
// 30 logged with 42 archived gives 30, because the meter holds fewer than were archived.
int ArchiveWriter::unarchivedInLog(const ArchiveMeter& meter, int numLogged) {
    QString error;
    qint64 id = 0;
    QStringList log;
    if (!meterId(meter, false, id, error))
        return -1;
    if (id == 0)
        return numLogged;
    if (!archivedLog(id, log, error))
        return -1;
    return numLogged >= log.size() ? numLogged - int(log.size()) : numLogged;
}
