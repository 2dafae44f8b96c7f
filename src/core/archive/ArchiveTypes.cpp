/*
 * Builds archive items: splits transfer text into lines on any line end, and fills a run heading,
 * or a finished block with its lines, from kind, port, header and start.
 */
#include "core/archive/ArchiveTypes.h"

#include <QRegularExpression>

QStringList ArchiveItem::linesOf(const QString& text) {
    static const QRegularExpression ends(QStringLiteral("\\r\\n|\\r|\\n"));
    QStringList lines = text.split(ends);
    // A trailing line end leaves one empty piece, which is dropped: "a\r\nb\n" gives "a", "b",
    // while "a\nb" keeps "b"; empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

ArchiveItem ArchiveItem::heading(const QString& kind, const QString& port, const QString& header,
                                 const QDateTime& started) {
    ArchiveItem item;
    item.kind = kind;
    item.port = port;
    item.header = header;
    item.started = started;
    return item;
}

ArchiveItem ArchiveItem::block(const QString& kind, const QString& port, const QString& header,
                               const QString& text, const QDateTime& started) {
    ArchiveItem item = heading(kind, port, header, started);
    item.ended = QDateTime::currentDateTimeUtc();
    item.lines = linesOf(text);
    return item;
}
