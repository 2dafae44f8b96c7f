/*
 * Checks the audit trail row by row in id order, starting from the chain's origin. Each row must
 * link to the stored hash of the row before it. Its item's content hash must be recomputable and
 * equal the stored one, and its own hash must recompute. Rows that fail are collected, the first
 * one with its reason, and describe turns a result into a one-line report.
 */
#include "core/archive/ArchiveVerifier.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/AuditChain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ArchiveVerifier {

Result verify(ArchiveDatabase& database) {
    Result r;
    QSqlQuery q(database.db());
    // Not forward-only: each row's item is read while the walk goes on, and a server's driver
    // streams a forward-only result on the one connection.
    if (!q.exec(QStringLiteral("SELECT id, at_utc, at_local, user_name, host, version, meter_id, "
                               "item_id, event, detail, content_hash, prev_hash, hash FROM audit "
                               "ORDER BY id"))) {
        r.reason = q.lastError().text();
        return r;
    }
    QString previous = AuditChain::origin();
    while (q.next()) {
        ++r.rows;
        const qint64 id = q.value(0).toLongLong();
        const AuditChain::Row row{
            q.value(1).toString(),   q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString(),   q.value(5).toString(), q.value(6).toLongLong(),
            q.value(7).toLongLong(), q.value(8).toString(), q.value(9).toString()};
        const QString stored = q.value(12).toString();
        QString content, error, why;
        // The checks stop at the first one that fails for this row, so each bad row gets one
        // reason, and a broken link is named before any content change.
        if (q.value(11).toString() != previous)
            why = QStringLiteral("a row before it is missing, added or changed");
        else if (!ArchiveContent::hashFor(database.db(), row.event, row.itemId, content, error))
            why = error;
        else if (content != q.value(10).toString())
            why = QStringLiteral("the lines or the fields of item %1 were changed").arg(row.itemId);
        else if (AuditChain::rowHash(previous, row, content) != stored)
            why = QStringLiteral("the row itself was changed");
        if (!why.isEmpty()) {
            if (r.badRows.isEmpty()) {
                r.badRow = id;
                r.reason = why;
            }
            r.badRows.append(id);
        }
        // The next link is checked against this row's stored hash, not a recomputed one. A single
        // altered row is therefore flagged alone, and the rows after it still verify.
        previous = stored;
    }
    r.ok = r.badRows.isEmpty();
    return r;
}

QString describe(const Result& r) {
    if (r.ok)
        return r.rows == 1
                   ? QStringLiteral("The archive's audit trail verifies: 1 row.")
                   : QStringLiteral("The archive's audit trail verifies: %1 rows.").arg(r.rows);
    // When no row was flagged, a failed result means the query itself could not run, and reason
    // holds the database's error.
    if (r.badRow == 0)
        return QStringLiteral("The audit trail could not be read: ") + r.reason;
    return QStringLiteral("The audit trail breaks at row %1: %2.").arg(r.badRow).arg(r.reason);
}

} // namespace ArchiveVerifier
