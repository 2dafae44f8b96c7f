/*
 * Gathers the archive's part of a report through ArchiveReader. latestItem finds a meter by serial
 * number and returns its newest item of a kind. fill locates an item, sets its meter, optionally
 * rebuilds the readings from its lines, takes the meter's newest GLP lines and the last audit row
 * covering the item, then records the whole archive's verification. Each failed read returns with
 * the reader's error.
 */
#include "report/ReportArchive.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveVerifier.h"

namespace ReportArchive {

qint64 latestItem(ArchiveDatabase& database, const QString& serial, const QString& kind,
                  QString& error) {
    ArchiveReader reader(database);
    const auto meter = reader.meterBySerial(serial, error);
    // An unknown serial, or a meter id of 0, means there is no item to find; error may still hold
    // a failed lookup's reason.
    if (!meter || *meter == 0)
        return 0;
    const auto items = reader.items(*meter, error);
    if (!items)
        return 0;
    // Newest first.
    for (const ArchiveReader::Item& i : *items)
        if (i.kind == kind)
            return i.id;
    return 0;
}

bool fill(ArchiveDatabase& database, qint64 item, bool withLines, ReportContent& c,
          QString& error) {
    ArchiveReader reader(database);
    const auto all = reader.items(0, error);
    if (!all)
        return false;
    const auto found = std::find_if(all->begin(), all->end(),
                                    [item](const ArchiveReader::Item& i) { return i.id == item; });
    // The search runs by item id over the whole list, which also gives the item's meter and kind.
    if (found == all->end()) {
        error = QStringLiteral("the archive has no item %1").arg(item);
        return false;
    }
    const auto meters = reader.meters(error);
    if (!meters)
        return false;
    for (const ArchiveReader::Meter& m : *meters)
        if (m.id == found->meterId)
            c.meter = {m.model, m.serial, m.firmware};
    if (withLines) {
        const auto lines = reader.lines(item, error);
        if (!lines)
            return false;
        QStringList texts;
        QList<qint64> arrivals;
        for (const ArchiveReader::Line& l : *lines) {
            texts.append(l.text);
            arrivals.append(l.arrived);
        }
        c.kind = found->kind;
        // The arrival time of each line is passed in the same order as its text.
        c.table = ReadingTable::build(texts, found->header, QDate::currentDate(), arrivals);
    }
    // The meter's items are newest first: the first GLP block is the last archived.
    for (const ArchiveReader::Item& i : *all) {
        if (i.meterId != found->meterId || i.kind != ArchiveKind::kGlp)
            continue;
        const auto glp = reader.lines(i.id, error);
        if (!glp)
            return false;
        // Cleared in case c already held GLP lines.
        c.glp.clear();
        for (const ArchiveReader::Line& l : *glp)
            c.glp.append(l.text);
        c.glpStarted = i.started;
        break;
    }
    const auto rows = reader.audit(found->meterId, error);
    if (!rows)
        return false;
    // The last row that covers the item's content is its seal (a run's end follows its start).
    for (const ArchiveReader::AuditRow& r : *rows)
        if (r.itemId == item && ArchiveContent::coversContent(r.event)) {
            c.auditRow = r.id;
            c.auditEvent = r.event;
            c.auditHash = r.hash;
        }
    c.archiveItem = item;
    // Verifies the whole archive as it stands when the report is filled.
    c.chain = ArchiveVerifier::describe(ArchiveVerifier::verify(database));
    return true;
}

} // namespace ReportArchive
