#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchivePush.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveVerifier.h"
#include "core/text/SavedText.h"

#include <QFileInfo>

namespace {

// An archive that is missing or cannot be opened or read is, like a port, something that is
// not there or not permitted.
constexpr int kArchiveUnavailable = ExitCode::kPort;

// One line of a table: fields separated by tabs; tabs and line ends in a field (a note may hold
// them) become spaces, so every row stays one line.
QString row(QStringList fields) {
    for (QString& field : fields)
        field.replace(u'\t', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return fields.join(u'\t') + u'\n';
}

// The archive keeps UTC; a person reads local time.
QString local(const QString& utc) {
    const QDateTime t = QDateTime::fromString(utc, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime().toString(Qt::ISODate) : utc;
}

// A bound of the period as typed: a date, or a date and time. A date that ends the period
// includes that whole day. False when it is neither.
bool bound(const QString& text, bool end, QDateTime& at) {
    if (text.isEmpty())
        return true;
    // Only the whole text is a date: the date parser would also take the start of a date and
    // time.
    const QDate day = text.size() == 10 ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (day.isValid()) {
        at = (end ? day.addDays(1) : day).startOfDay();
        return true;
    }
    at = QDateTime::fromString(text, Qt::ISODateWithMs);
    return at.isValid();
}

QString metersTable(const QList<ArchiveReader::Meter>& meters) {
    QString text = row({"model", "serial", "firmware", "first seen", "last seen", "items"});
    for (const ArchiveReader::Meter& m : meters)
        text += row({m.model, m.serial, m.firmware, local(m.firstSeen), local(m.lastSeen),
                     QString::number(m.items)});
    return text;
}

QString itemsTable(const QList<ArchiveReader::Item>& items) {
    QString text = row({"item", "time", "kind", "lines", "new", "user", "note"});
    for (const ArchiveReader::Item& i : items)
        text += row({QString::number(i.id), local(i.started), i.kind, QString::number(i.lines),
                     QString::number(i.fresh), i.user, i.note});
    return text;
}

QString auditTable(const QList<ArchiveReader::AuditRow>& rows) {
    QString text =
        row({"row", "utc", "local", "user", "host", "version", "event", "detail", "hash"});
    for (const ArchiveReader::AuditRow& r : rows)
        text += row({QString::number(r.id), r.atUtc, r.atLocal, r.user, r.host, r.version, r.event,
                     r.detail, r.hash.left(16)});
    return text;
}

// The lines one after the other, each ended as the workspace ends it; comma-delimited as a saved
// .csv file of them would be.
QString recordsText(const QList<ArchiveReader::Line>& lines, bool commaDelimited) {
    QString text;
    for (const ArchiveReader::Line& line : lines)
        text += line.text + u'\n';
    return SavedText::contents(text, commaDelimited, false, false, QString());
}

// The records as an Excel workbook: a run's line without a date of its own takes the time it
// arrived.
int recordsWorkbook(ArchiveReader& reader, qint64 meterId, const QList<ArchiveReader::Line>& lines,
                    const QString& output) {
    QString error;
    ArchiveMeter meter;
    if (const auto meters = reader.meters(error))
        for (const ArchiveReader::Meter& m : *meters)
            if (m.id == meterId)
                meter = {m.model, m.serial, m.firmware};
    QStringList texts;
    QList<qint64> arrivals;
    bool runs = false;
    for (const ArchiveReader::Line& line : lines) {
        texts.append(line.text);
        arrivals.append(line.arrived);
        runs = runs || line.arrived >= 0;
    }
    const ReadingWorkbook::Sheet sheet{meter, runs ? ArchiveKind::kRealTime : ArchiveKind::kLog,
                                       ReadingTable::build(texts, {}, {}, arrivals)};
    return Commands::writeWorkbook(output, sheet) ? ExitCode::kDone : ExitCode::kLinkFailed;
}

int unreadable(const QString& error) {
    complain(QStringLiteral("the archive cannot be read: ") + error);
    return kArchiveUnavailable;
}

int verify(ArchiveDatabase& database, const QString& output) {
    const ArchiveVerifier::Result result = ArchiveVerifier::verify(database);
    const QString report = ArchiveVerifier::describe(result);
    // A trail that could not be walked is a failure of the archive, not a finding about it.
    if (!result.ok && result.badRow == 0) {
        complain(report);
        return kArchiveUnavailable;
    }
    if (!Commands::writeOut(output, report + u'\n'))
        return ExitCode::kLinkFailed;
    return result.ok ? ExitCode::kDone : ExitCode::kArchiveBroken;
}

int push(ArchiveDatabase& source, const QString& server) {
    ArchiveDatabase target;
    QString error;
    if (!Commands::openArchiveServer(target, server, error)) {
        complain(QStringLiteral("the archive server cannot be opened: ") + error);
        return kArchiveUnavailable;
    }
    ArchivePush::Result result;
    if (!ArchivePush::push(source, target, result, error)) {
        complain(error);
        return error.contains(QLatin1String("does not verify")) ? ExitCode::kArchiveBroken
                                                                : kArchiveUnavailable;
    }
    complain(QStringLiteral("%1 audit rows copied to the server, %2 were there already")
                 .arg(result.copied)
                 .arg(result.present));
    return ExitCode::kDone;
}

} // namespace

// Each command reads what it shows in one go and writes it out whole.
int Commands::archive(const QStringList& words, const ArchiveOptions& options) {
    const QStringList commands{"meters", "items", "records", "audit", "verify", "push"};
    if (words.size() != 1 || !commands.contains(words.first())) {
        complain(
            QStringLiteral("archive takes one of meters, items, records, audit, verify, push"));
        return ExitCode::kUsage;
    }
    const QString command = words.first();
    QDateTime from, to;
    if (!bound(options.from, false, from) || !bound(options.to, true, to)) {
        complain(QStringLiteral("--from and --to take an ISO 8601 date or date and time, such as "
                                "2026-03-01 or 2026-03-01T14:30"));
        return ExitCode::kUsage;
    }
    if (options.xlsx && command != QLatin1String("records")) {
        complain(QStringLiteral("--xlsx is for log, read, listen and archive records"));
        return ExitCode::kUsage;
    }
    if (command == QLatin1String("records") && options.meter.isEmpty()) {
        complain(QStringLiteral("archive records needs --meter SERIAL"));
        return ExitCode::kUsage;
    }
    const bool isPush = command == QLatin1String("push");
    if (isPush && options.pushTo.isEmpty()) {
        complain(QStringLiteral("archive push needs --to URL, the server to copy the archive to"));
        return ExitCode::kUsage;
    }
    // A push always copies a file; the rest look at the server when there is one.
    const bool onServer = !options.server.isEmpty() && !isPush;
    // Opening creates a missing archive; looking back must not leave an empty one behind.
    const QString path = options.file.isEmpty() ? ArchiveDatabase::defaultPath() : options.file;
    if (!onServer && !QFileInfo(path).isFile()) {
        complain(QStringLiteral("there is no archive at ") + path);
        return kArchiveUnavailable;
    }
    ArchiveDatabase database;
    QString error;
    if (onServer ? !Commands::openArchiveServer(database, options.server, error)
                 : !database.openFile(path, error)) {
        complain(QStringLiteral("the archive cannot be opened: ") + error);
        return kArchiveUnavailable;
    }
    if (command == QLatin1String("verify"))
        return verify(database, options.output);
    if (isPush)
        return push(database, options.pushTo);

    ArchiveReader reader(database);
    qint64 meter = 0;
    if (!options.meter.isEmpty()) {
        const auto found = reader.meterBySerial(options.meter, error);
        if (!found)
            return unreadable(error);
        if (*found == 0) {
            complain(QStringLiteral("the archive has no meter of serial number ") + options.meter);
            return ExitCode::kUsage;
        }
        meter = *found;
    }
    std::optional<QString> text;
    if (command == QLatin1String("meters")) {
        if (const auto meters = reader.meters(error))
            text = metersTable(*meters);
    } else if (command == QLatin1String("items")) {
        if (const auto items = reader.items(meter, error))
            text = itemsTable(*items);
    } else if (command == QLatin1String("audit")) {
        if (const auto rows = reader.audit(meter, error))
            text = auditTable(*rows);
    } else if (const auto lines = reader.records(options.meter, from, to, error)) {
        if (options.xlsx)
            return recordsWorkbook(reader, meter, *lines, options.output);
        text = recordsText(*lines, options.commaDelimited);
    }
    if (!text)
        return unreadable(error);
    return writeOut(options.output, *text) ? ExitCode::kDone : ExitCode::kLinkFailed;
}
