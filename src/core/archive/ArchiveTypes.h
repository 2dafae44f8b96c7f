#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The meter an archived item came from.
struct ArchiveMeter {
    QString model, serial, firmware;
    bool known() const { return !model.isEmpty() || !serial.isEmpty(); }
};

// What one item of the archive holds: a log download, a GLP or max/min fetch, a real-time or a
// listen run. kind is one of the names below; arrivals (ms since the epoch) only for runs.
struct ArchiveItem {
    QString kind, port, header;
    QDateTime started, ended;
    QStringList lines;
    QList<qint64> arrivals;

    // A block of text as its lines (ended by LF, CR LF or a lone CR; a last line without its
    // end counts too).
    static QStringList linesOf(const QString& text);
    // A log download or a record block as the archive takes it, from a transfer's text.
    // The start of a run, whose lines follow.
    static ArchiveItem heading(const QString& kind, const QString& port, const QString& header,
                               const QDateTime& started);
    static ArchiveItem block(const QString& kind, const QString& port, const QString& header,
                             const QString& text, const QDateTime& started);
};

namespace ArchiveKind {
inline const QString kLog = QStringLiteral("log");
inline const QString kGlp = QStringLiteral("glp");
inline const QString kMaxMin = QStringLiteral("max/min");
inline const QString kRealTime = QStringLiteral("real-time");
inline const QString kListen = QStringLiteral("listen");
} // namespace ArchiveKind

// Time stamps as the archive keeps them: UTC, to the millisecond, so text order is time order.
inline QString archiveTime(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}
