/*
 * Runs the archive's read-only queries and turns their rows into the reader's plain structs. Each
 * method prepares one statement through run, which binds values to the ? placeholders in order and
 * reports the driver's error text. Each method then reads columns by position, so the order of
 * each SELECT must match the value(n) indexes below it. A meterId of 0 leaves out the WHERE clause
 * and its bound value, giving every meter's rows. A database failure gives nullopt; no matching
 * row gives an empty list, or 0 for meterBySerial.
 */
#include "core/archive/ArchiveReader.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveTypes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// A query run with its values bound in order; false with the reason when it fails.
bool run(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error) {
    // Rows are read once, front to back, so the query need not keep them for scrolling back.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error = q.lastError().text();
        return false;
    }
    // One value per ?, in the order the placeholders appear; the caller's list must match them in
    // count.
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    return true;
}
// The rows of a query for text, arrival and item start.
QList<ArchiveReader::Line> linesOf(QSqlQuery& q) {
    QList<ArchiveReader::Line> result;
    // Expects the columns text, arrived and item start in that order; a NULL arrival, as on a
    // download's lines, becomes -1.
    while (q.next())
        result.append({q.value(0).toString(), q.value(1).isNull() ? -1 : q.value(1).toLongLong(),
                       q.value(2).toString()});
    return result;
}
} // namespace

// Most recently seen meters come first; the subquery counts each meter's items, giving 0 for a
// meter with none.
std::optional<QList<ArchiveReader::Meter>> ArchiveReader::meters(QString& error) {
    QSqlQuery q(database_.db());
    if (!run(q,
             QStringLiteral("SELECT meters.id, model, serial, firmware, first_seen, last_seen, "
                            "(SELECT COUNT(*) FROM items WHERE items.meter_id = meters.id) FROM "
                            "meters ORDER BY last_seen DESC"),
             {}, error))
        return std::nullopt;
    QList<Meter> result;
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                       q.value(6).toInt()});
    return result;
}

std::optional<QList<ArchiveReader::Item>> ArchiveReader::items(qint64 meterId, QString& error) {
    QSqlQuery q(database_.db());
    // %1 is the optional WHERE and %2 the note event. The subquery takes the note row with the
    // highest audit id, so the latest note, or NULL, read as an empty string, when there is none.
    // id DESC orders items that started at the same time.
    const QString sql = QStringLiteral(
        "SELECT id, meter_id, kind, started, ended, port, header, user_name, line_count, "
        "new_count, (SELECT detail FROM audit WHERE audit.item_id = items.id AND audit.event = "
        "'%2' ORDER BY audit.id DESC LIMIT 1), log_kept FROM items %1 ORDER BY started DESC, id "
        "DESC");
    // 0 means every meter: there is no WHERE, so there is no value to bind either.
    const bool all = meterId == 0;
    // The note shown is the one on the audit trail, which the chain covers.
    if (!run(q,
             sql.arg(all ? QString() : QStringLiteral("WHERE meter_id = ?"), ArchiveContent::kNote),
             all ? QVariantList() : QVariantList{meterId}, error))
        return std::nullopt;
    QList<Item> result;
    while (q.next()) {
        // The indexes follow the SELECT: 8 is line_count, 9 new_count, 10 the note and 11
        // log_kept.
        Item i;
        i.id = q.value(0).toLongLong();
        i.meterId = q.value(1).toLongLong();
        i.kind = q.value(2).toString();
        i.started = q.value(3).toString();
        i.ended = q.value(4).toString();
        i.port = q.value(5).toString();
        i.header = q.value(6).toString();
        i.user = q.value(7).toString();
        i.lines = q.value(8).toInt();
        i.fresh = q.value(9).toInt();
        i.note = q.value(10).toString();
        i.logKept = q.value(11).toInt();
        result.append(i);
    }
    return result;
}

// Lines come in their sequence order, and the join adds the item's start to each. An unknown item
// gives an empty list.
std::optional<QList<ArchiveReader::Line>> ArchiveReader::lines(qint64 itemId, QString& error) {
    QSqlQuery q(database_.db());
    if (!run(q,
             QStringLiteral("SELECT lines.text, lines.arrived, items.started FROM lines JOIN items "
                            "ON items.id = lines.item_id WHERE lines.item_id = ? ORDER BY "
                            "lines.seq"),
             {itemId}, error))
        return std::nullopt;
    return linesOf(q);
}

std::optional<QList<ArchiveReader::Line>> ArchiveReader::records(const QString& serial,
                                                                 const QDateTime& from,
                                                                 const QDateTime& to,
                                                                 QString& error) {
    // Every meter row with that serial takes part, not only the one that meterBySerial picks.
    QString sql = QStringLiteral(
        "SELECT lines.text, lines.arrived, items.started FROM lines JOIN items ON items.id = "
        "lines.item_id JOIN meters ON meters.id = items.meter_id WHERE meters.serial = ?");
    QVariantList values{serial};
    // Each valid bound adds its condition and its value. from alone gives the values {serial,
    // from} and the items started at or after it; to itself is excluded, which makes the period
    // half-open.
    if (from.isValid()) {
        sql += QStringLiteral(" AND items.started >= ?");
        values.append(archiveTime(from));
    }
    if (to.isValid()) {
        sql += QStringLiteral(" AND items.started < ?");
        values.append(archiveTime(to));
    }
    // Runs' lines by their arrival, a download's in its order at the time it started.
    sql += QStringLiteral(" ORDER BY items.started, items.id, lines.seq");
    QSqlQuery q(database_.db());
    if (!run(q, sql, values, error))
        return std::nullopt;
    return linesOf(q);
}

// Rows come in id order, the order in which they were added.
std::optional<QList<ArchiveReader::AuditRow>> ArchiveReader::audit(qint64 meterId, QString& error) {
    QSqlQuery q(database_.db());
    const bool all = meterId == 0;
    const QString sql = QStringLiteral("SELECT id, meter_id, item_id, at_utc, at_local, user_name, "
                                       "host, version, event, detail, hash FROM audit %1 ORDER BY "
                                       "id")
                            .arg(all ? QString() : QStringLiteral("WHERE meter_id = ?"));
    if (!run(q, sql, all ? QVariantList() : QVariantList{meterId}, error))
        return std::nullopt;
    QList<AuditRow> result;
    while (q.next())
        result.append({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                       q.value(6).toString(), q.value(7).toString(), q.value(8).toString(),
                       q.value(9).toString(), q.value(10).toString()});
    return result;
}

// Several meter rows may share a serial; the most recently seen one wins. None gives 0, keeping
// nullopt for a failed query.
std::optional<qint64> ArchiveReader::meterBySerial(const QString& serial, QString& error) {
    QSqlQuery q(database_.db());
    if (!run(q, QStringLiteral("SELECT id FROM meters WHERE serial = ? ORDER BY last_seen DESC"),
             {serial}, error))
        return std::nullopt;
    return q.next() ? q.value(0).toLongLong() : 0;
}
