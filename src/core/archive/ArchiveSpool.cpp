#include "core/archive/ArchiveSpool.h"

#include "core/archive/ArchiveDatabase.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace {
QJsonObject toJson(const ArchiveSpool::Entry& e) {
    QJsonArray arrivals;
    for (const qint64 ms : e.item.arrivals)
        arrivals.append(QString::number(ms));
    return {{"type", int(e.type)},
            {"model", e.meter.model},
            {"serial", e.meter.serial},
            {"firmware", e.meter.firmware},
            {"kind", e.item.kind},
            {"port", e.item.port},
            {"header", e.item.header},
            {"started", archiveTime(e.item.started)},
            {"ended", e.item.ended.isValid() ? archiveTime(e.item.ended) : QString()},
            {"lines", QJsonArray::fromStringList(e.item.lines)},
            {"arrivals", arrivals},
            {"event", e.event},
            {"detail", e.detail},
            {"run", QString::number(e.run)},
            {"firstSeq", e.firstSeq},
            {"location", e.location},
            {"origin", e.origin}};
}

QByteArray runLine(const QString& line, qint64 arrivedMs) {
    return QJsonDocument(QJsonArray{line, QString::number(arrivedMs)})
               .toJson(QJsonDocument::Compact) +
           '\n';
}

std::optional<ArchiveSpool::Entry> fromJson(const QJsonObject& o) {
    const int type = o.value("type").toInt(-1);
    if (type < 0 || type > int(ArchiveSpool::Entry::Type::Run))
        return std::nullopt;
    ArchiveSpool::Entry e;
    e.type = ArchiveSpool::Entry::Type(type);
    e.meter = {o.value("model").toString(), o.value("serial").toString(),
               o.value("firmware").toString()};
    e.item.kind = o.value("kind").toString();
    e.item.port = o.value("port").toString();
    e.item.header = o.value("header").toString();
    e.item.started = QDateTime::fromString(o.value("started").toString(), Qt::ISODateWithMs);
    e.item.ended = QDateTime::fromString(o.value("ended").toString(), Qt::ISODateWithMs);
    for (const QJsonValue& line : o.value("lines").toArray())
        e.item.lines.append(line.toString());
    for (const QJsonValue& ms : o.value("arrivals").toArray())
        e.item.arrivals.append(ms.toString().toLongLong());
    e.event = o.value("event").toString();
    e.detail = o.value("detail").toString();
    e.run = o.value("run").toString().toLongLong();
    e.firstSeq = o.value("firstSeq").toInt();
    e.location = o.value("location").toString();
    e.origin = o.value("origin").toString();
    return e;
}

// A run's file: the entry on its first line, then one line per run line, then maybe its end.
// A last line cut short by a kill is not a line of the run.
std::optional<ArchiveSpool::Entry> fromFile(const QByteArray& data) {
    const QList<QByteArray> rows = data.split('\n');
    auto entry = fromJson(QJsonDocument::fromJson(rows.value(0)).object());
    if (!entry || entry->type != ArchiveSpool::Entry::Type::Run)
        return entry;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QJsonDocument row = QJsonDocument::fromJson(rows[i]);
        if (row.isArray() && row.array().size() == 2) {
            entry->item.lines.append(row.array().at(0).toString());
            entry->item.arrivals.append(row.array().at(1).toString().toLongLong());
        } else if (row.isObject()) {
            entry->item.ended =
                QDateTime::fromString(row.object().value("ended").toString(), Qt::ISODateWithMs);
        }
    }
    return entry;
}

bool append(const QString& file, const QByteArray& data) {
    QFile f(file);
    return !file.isEmpty() && f.open(QIODevice::Append) && f.write(data) == data.size();
}

constexpr const char* kSuffix = ".waiting";

// Entry files carry the process that holds them: "<time>-<n>.<pid>.waiting".
qint64 holderOf(const QString& name) {
    const QStringList parts = name.split(u'.');
    return parts.size() == 3 ? parts[1].toLongLong() : 0;
}

QString heldBy(const QString& name, qint64 pid) {
    return name.section(u'.', 0, 0) + QStringLiteral(".%1").arg(pid) + QLatin1String(kSuffix);
}

// Counts the entries of every spool of the program, so no two of its files share a name.
QAtomicInteger<qint64> entries;

bool running(qint64 pid) {
    return pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid));
}
} // namespace

ArchiveSpool::ArchiveSpool(QString folder) : folder_(std::move(folder)) {}

QString ArchiveSpool::defaultFolder() {
    return QFileInfo(ArchiveDatabase::defaultPath()).absolutePath() +
           QStringLiteral("/archive-waiting");
}

void ArchiveSpool::keep(Entry& entry) {
    entry.file.clear();
    if (!QDir().mkpath(folder_))
        return;
    // Names sort in the order the entries came, across runs of the program too.
    const QString name =
        heldBy(QStringLiteral("%1-%2")
                   .arg(QDateTime::currentMSecsSinceEpoch(), 15, 10, QLatin1Char('0'))
                   .arg(entries.fetchAndAddRelaxed(1), 6, 10, QLatin1Char('0')),
               QCoreApplication::applicationPid());
    if (entry.origin.isEmpty())
        entry.origin = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QByteArray data;
    if (entry.type == Entry::Type::Run) {
        // The run's lines follow the entry, a row each, as more of them will.
        Entry heading = entry;
        heading.item.lines.clear();
        heading.item.arrivals.clear();
        data = QJsonDocument(toJson(heading)).toJson(QJsonDocument::Compact) + '\n';
        for (qsizetype i = 0; i < entry.item.lines.size(); ++i)
            data += runLine(entry.item.lines[i], entry.item.arrivals.value(i, -1));
    } else {
        data = QJsonDocument(toJson(entry)).toJson(QJsonDocument::Compact);
    }
    QSaveFile file(QDir(folder_).filePath(name));
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        entry.file = file.fileName();
}

void ArchiveSpool::addRunLine(const Entry& run, const QString& line, qint64 arrivedMs) {
    append(run.file, runLine(line, arrivedMs));
}

void ArchiveSpool::endRun(const Entry& run, const QDateTime& ended) {
    append(
        run.file,
        QJsonDocument(QJsonObject{{"ended", archiveTime(ended)}}).toJson(QJsonDocument::Compact) +
            '\n');
}

void ArchiveSpool::done(const Entry& entry) {
    if (!entry.file.isEmpty())
        QFile::remove(entry.file);
}

QList<ArchiveSpool::Entry> ArchiveSpool::left() const {
    QList<Entry> entries;
    const QDir dir(folder_);
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString& name :
         dir.entryList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files, QDir::Name)) {
        // What a running program holds is its own to archive; what an ended one left is taken
        // over, by one program only (a rename either happens or it does not).
        const qint64 holder = holderOf(name);
        if (holder == self || running(holder))
            continue;
        const QString taken = dir.filePath(heldBy(name, self));
        if (!QFile::rename(dir.filePath(name), taken))
            continue;
        QFile file(taken);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that cannot be read as an entry stays where it is, for a person to look at.
        auto entry = fromFile(file.readAll());
        if (!entry)
            continue;
        entry->file = file.fileName();
        entries.append(*entry);
    }
    return entries;
}
