#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The hashes that make the archive tamper-evident. Each audit row's hash covers its own fields,
// the content of the item it records and the previous row's hash, so a change, a deletion or an
// insertion anywhere breaks the chain from that row on.
namespace AuditChain {

// What an audit row says, in the order it is hashed.
struct Row {
    QString atUtc, atLocal, user, host, version;
    qint64 meterId = 0; // 0: no meter
    qint64 itemId = 0;  // 0: no item
    QString event, detail;
};

// What an item holds: its own fields and its lines in order, with their arrival times (-1: none).
struct Content {
    qint64 meterId = 0;
    QString kind, started, ended, port, header;
    int lineCount = 0, newCount = 0, logKept = 0;
    QStringList lines;
    QList<qint64> arrivals;
};

// The hash of an item's content; the hash of nothing for an event without an item.
QString contentHash(const Content& content);
QString emptyContentHash();
QString rowHash(const QString& previousHash, const Row& row, const QString& contentHash);
// The previous hash of the first row.
QString origin();

} // namespace AuditChain
