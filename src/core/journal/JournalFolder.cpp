#include "core/journal/JournalFolder.h"

#include "core/journal/RunJournal.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QStandardPaths>

namespace JournalFolder {

QString standardFolder() {
    // The desktop program's, whichever program asks: a run of the tool that does not end well
    // is offered by the window.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Telvio/Telvio/journal");
}

QString lockPath(const QString& journal) {
    return journal + QStringLiteral(".lock");
}

static QString declinedPath(const QString& journal) {
    return journal + QStringLiteral(".declined");
}

int countLines(const QString& text) {
    int lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            ++lines;
        else if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            ++lines;
    }
    return lines;
}

std::optional<Entry> read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray all = file.readAll();
    const qsizetype headEnd = all.indexOf("\n\n");
    if (!all.startsWith(QByteArray(RunJournal::kMagic) + '\n') || headEnd < 0)
        return std::nullopt;
    Entry entry;
    entry.path = path;
    for (const QByteArray& line : all.left(headEnd).split('\n')) {
        const QString text = QString::fromUtf8(line);
        const QString value = text.section(QStringLiteral(": "), 1);
        if (text.startsWith(QLatin1String("Kind: ")))
            entry.kind = value;
        else if (text.startsWith(QLatin1String("Port: ")))
            entry.port = value;
        else if (text.startsWith(QLatin1String("Started: ")))
            entry.started = QDateTime::fromString(value, Qt::ISODate);
        else if (text.startsWith(QLatin1String("Header: ")))
            entry.header = value;
    }
    // Whatever follows the last line break is a line the crash cut off.
    const QByteArray body = all.mid(headEnd + 2);
    const qsizetype lastBreak = qMax(body.lastIndexOf('\n'), body.lastIndexOf('\r'));
    entry.text = QString::fromUtf8(body.left(lastBreak + 1));
    entry.lines = countLines(entry.text);
    return entry;
}

QStringList unclaimed(const QString& folder) {
    QStringList found;
    const QDir dir(folder);
    // The names begin with the start time, so name order is age order.
    for (const QString& name :
         dir.entryList({QStringLiteral("run-*.txt")}, QDir::Files, QDir::Name)) {
        const QString path = dir.filePath(name);
        if (isDeclined(path))
            continue;
        // A lock left by an instance that died is taken over; a live owner keeps its journal.
        QLockFile lock(lockPath(path));
        lock.setStaleLockTime(0);
        if (!lock.tryLock(0))
            continue;
        lock.unlock();
        found << path;
    }
    return found;
}

bool isDeclined(const QString& journal) {
    return QFile::exists(declinedPath(journal));
}

bool markDeclined(const QString& journal) {
    QFile mark(declinedPath(journal));
    return mark.open(QIODevice::WriteOnly);
}

bool remove(const QString& journal) {
    QFile::remove(declinedPath(journal));
    return QFile::remove(journal) || !QFile::exists(journal);
}

} // namespace JournalFolder
