/*
 * Computes SHA-256 hashes, as lowercase hex, of an item's content and of each audit row. Every
 * field is fed as UTF-8 text followed by the separator byte. A row's hash takes in the previous
 * row's hash, the row's own fields and its content hash.
 */
#include "core/archive/AuditChain.h"

#include <QCryptographicHash>

namespace {
// Fields are separated by a byte no text of the archive holds, so no two rows hash alike by
// moving text from one field to the next.
constexpr char kSeparator = '\x1f';

void add(QCryptographicHash& hash, const QString& field) {
    hash.addData(field.toUtf8());
    hash.addData(QByteArrayView(&kSeparator, 1));
}

void add(QCryptographicHash& hash, qint64 number) {
    add(hash, QString::number(number));
}
} // namespace

namespace AuditChain {

QString contentHash(const Content& c) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    add(hash, c.meterId);
    for (const QString* field : {&c.kind, &c.started, &c.ended, &c.port, &c.header})
        add(hash, *field);
    add(hash, c.lineCount);
    add(hash, c.newCount);
    add(hash, c.logKept);
    for (qsizetype i = 0; i < c.lines.size(); ++i) {
        // Each line is hashed with its index and arrival, so reordering lines or moving an arrival
        // to another line changes the hash.
        add(hash, i);
        add(hash, c.lines[i]);
        // A line with no arrival entry hashes like one whose arrival is -1.
        add(hash, i < c.arrivals.size() ? c.arrivals[i] : -1);
    }
    return QString::fromLatin1(hash.result().toHex());
}

QString emptyContentHash() {
    // This is the hash of no bytes at all, which differs from contentHash of a default Content,
    // since that still hashes separators and zero counts.
    return QString::fromLatin1(QCryptographicHash::hash({}, QCryptographicHash::Sha256).toHex());
}

QString rowHash(const QString& previousHash, const Row& r, const QString& content) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    add(hash, previousHash);
    for (const QString* field : {&r.atUtc, &r.atLocal, &r.user, &r.host, &r.version})
        add(hash, *field);
    add(hash, r.meterId);
    add(hash, r.itemId);
    add(hash, r.event);
    add(hash, r.detail);
    add(hash, content);
    return QString::fromLatin1(hash.result().toHex());
}

QString origin() {
    // Sixty-four zeros, the length of a SHA-256 hex digest.
    return QString(64, QLatin1Char('0'));
}

} // namespace AuditChain
