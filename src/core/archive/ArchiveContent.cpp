/*
 * Loads an archive item's row and its ordered lines into an AuditChain::Content. It provides the
 * content hash an audit row carries: items whose event covers content are loaded and hashed, and
 * every other event and item 0 get the empty-content hash.
 */
#include "core/archive/ArchiveContent.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ArchiveContent {

bool coversContent(const QString& event) {
    return event == kArchived || event == kRunEnded || event == kRunInterrupted;
}

bool load(QSqlDatabase& db, qint64 item, AuditChain::Content& c, QString& error) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT meter_id, kind, started, ended, port, header, line_count, "
                             "new_count, log_kept FROM items WHERE id = ?"));
    q.addBindValue(item);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        error = QStringLiteral("item %1 is missing").arg(item);
        return false;
    }
    // Reset only once the item row is found. A failure in the lines query below leaves the item
    // fields already filled.
    c = {};
    c.meterId = q.value(0).toLongLong();
    c.kind = q.value(1).toString();
    c.started = q.value(2).toString();
    c.ended = q.value(3).toString();
    c.port = q.value(4).toString();
    c.header = q.value(5).toString();
    c.lineCount = q.value(6).toInt();
    c.newCount = q.value(7).toInt();
    c.logKept = q.value(8).toInt();
    q.prepare(QStringLiteral("SELECT text, arrived FROM lines WHERE item_id = ? ORDER BY seq"));
    q.addBindValue(item);
    if (!q.exec()) {
        error = q.lastError().text();
        return false;
    }
    while (q.next()) {
        c.lines.append(q.value(0).toString());
        // A NULL arrival becomes -1, keeping arrivals index-aligned with lines.
        c.arrivals.append(q.value(1).isNull() ? -1 : q.value(1).toLongLong());
    }
    return true;
}

bool hashFor(QSqlDatabase& db, const QString& event, qint64 item, QString& hash, QString& error) {
    // Item 0, or an event that only names its item, needs no query.
    if (item == 0 || !coversContent(event)) {
        hash = AuditChain::emptyContentHash();
        return true;
    }
    AuditChain::Content content;
    if (!load(db, item, content, error))
        return false;
    hash = AuditChain::contentHash(content);
    return true;
}

} // namespace ArchiveContent
