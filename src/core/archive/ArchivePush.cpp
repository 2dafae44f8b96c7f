/*
 * Copies one archive onto another by replaying its audit trail. push first checks that the
 * source's chain verifies. A Replay then loads every meter and item of the source into hash tables
 * and is handed the source's audit rows oldest first, stopping at the first failure. For each row,
 * Replay asks the target whether a row naming it as origin exists; only if not does it set the
 * source row's provenance and do the event again through the writer. Rows must go in order:
 * copies_ carries each item's copy on the target to its later run end and notes, and logs_
 * rebuilds each meter's whole log download by download.
 */
#include "core/archive/ArchivePush.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveVerifier.h"
#include "core/archive/ArchiveWriter.h"

#include <QHash>

namespace {
// An empty or malformed text gives an invalid QDateTime, as an item without an end does here.
QDateTime timeOf(const QString& utc) {
    return QDateTime::fromString(utc, Qt::ISODateWithMs);
}

// A run ends either normally or interrupted; both rows carry the run's lines to the target.
bool isRunEnd(const QString& event) {
    return event == ArchiveContent::kRunEnded || event == ArchiveContent::kRunInterrupted;
}

// Replays one archive's trail onto another, keeping what it needs between rows.
class Replay {
public:
    // The writer begins with this program's attribution; each copied row sets the source row's
    // person, host and version through setProvenance.
    Replay(ArchiveDatabase& source, ArchiveDatabase& target)
        : reader_(source), writer_(target, Attribution::current()) {}

    // Meters are read first and items only when that worked, so either failure returns false with
    // its reason. items(0) gives every meter's items, keyed here by their source id.
    bool load(QString& error) {
        const auto meters = reader_.meters(error);
        const auto items = meters ? reader_.items(0, error) : std::nullopt;
        if (!items)
            return false;
        for (const ArchiveReader::Meter& m : *meters)
            meters_.insert(m.id, {m.model, m.serial, m.firmware});
        for (const ArchiveReader::Item& i : *items)
            items_.insert(i.id, i);
        return true;
    }

    // An item id not in items_, as on a plain event row, gives a default Item with an empty kind,
    // so withItem guards every use of it.
    bool row(const ArchiveReader::AuditRow& row, ArchivePush::Result& result, QString& error) {
        const bool withItem = items_.contains(row.itemId);
        const ArchiveReader::Item source = items_.value(row.itemId);
        // A run still going on is copied once it has ended, whole.
        if (row.event == ArchiveContent::kRunStarted && withItem && source.ended.isEmpty())
            return true;
        // Only archived and run-end rows need the item's content; for the others item stays empty.
        ArchiveItem item;
        if (withItem && (row.event == ArchiveContent::kArchived || isRunEnd(row.event)) &&
            !itemOf(source, item, error))
            return false;
        // The meter's log as each download saw it: what it kept of the one before, and its own.
        QStringList& log = logs_[row.meterId];
        if (row.event == ArchiveContent::kErase)
            log.clear();
        const bool isLog =
            withItem && row.event == ArchiveContent::kArchived && source.kind == ArchiveKind::kLog;
        if (isLog) {
            // A log download holds only its new records, plus how many records of the one before
            // it kept. With 10 lines logged so far, logKept 4 and 3 new lines, the last 4 and the
            // 3 make the 7 lines archiveLog sees. A logKept above the size keeps them all.
            log = log.mid(std::max<qsizetype>(0, log.size() - source.logKept)) + item.lines;
            item.lines = log;
        }
        bool found = false;
        qint64 there = 0;
        // The target looks for a row whose origin is this row's hash; on a second push it is found
        // and counted as present. Its item still goes into copies_, so a later run end or note of
        // the same item reaches that copy.
        if (!writer_.findOrigin(row.hash, found, there, error))
            return false;
        if (found) {
            ++result.present;
            if (withItem && there)
                copies_.insert(row.itemId, there);
            return true;
        }
        // The copy names the source row by its hash and keeps its person, host, version and both
        // times.
        writer_.setProvenance(
            {row.hash, Attribution{row.user, row.host, row.version}, row.atUtc, row.atLocal});
        if (!copy(row, item, isLog, there, error))
            return false;
        if (withItem && there)
            copies_.insert(row.itemId, there);
        ++result.copied;
        return true;
    }

private:
    // Lines and arrivals are filled side by side, so index i of both belongs to the same line.
    bool itemOf(const ArchiveReader::Item& source, ArchiveItem& item, QString& error) {
        const auto lines = reader_.lines(source.id, error);
        if (!lines)
            return false;
        item =
            ArchiveItem::heading(source.kind, source.port, source.header, timeOf(source.started));
        item.ended = timeOf(source.ended);
        for (const ArchiveReader::Line& line : *lines) {
            item.lines.append(line.text);
            item.arrivals.append(line.arrived);
        }
        return true;
    }

    // Chooses the writer call by the row's event. copies_ gives 0 while the item has no copy on
    // the target, and meters_ gives a default meter for an unknown id.
    bool copy(const ArchiveReader::AuditRow& row, const ArchiveItem& item, bool isLog,
              qint64& there, QString& error) {
        const ArchiveMeter meter = meters_.value(row.meterId);
        const qint64 copied = copies_.value(row.itemId);
        if (isLog) {
            ArchiveWriter::LogNews news;
            // there becomes the target's item, taken from the news that archiveLog fills.
            const bool ok = writer_.archiveLog(meter, item, news, error);
            there = news.item;
            return ok;
        }
        // An archived row whose item was not found has an empty kind and falls through to
        // recordEvent.
        if (row.event == ArchiveContent::kArchived && !item.kind.isEmpty())
            return writer_.archiveItem(meter, item, there, error);
        // Only ended runs get here, because row skips the others; the heading begins the run, and
        // the lines follow with its end row.
        if (row.event == ArchiveContent::kRunStarted && items_.contains(row.itemId)) {
            ArchiveItem heading;
            if (!itemOf(items_.value(row.itemId), heading, error))
                return false;
            heading.lines.clear();
            heading.arrivals.clear();
            heading.ended = {};
            return writer_.beginRun(meter, heading, there, error);
        }
        // Each line goes in with its index as its sequence number, then the run ends, marked
        // interrupted for that event. This needs the run's start to have been copied or found
        // earlier in this push.
        if (isRunEnd(row.event) && copied) {
            for (qsizetype i = 0; i < item.lines.size(); ++i)
                if (!writer_.appendRunLine(copied, int(i), item.lines[i], item.arrivals[i], error))
                    return false;
            there = copied;
            return writer_.endRun(copied, item.ended, error,
                                  row.event == ArchiveContent::kRunInterrupted);
        }
        if (row.event == ArchiveContent::kNote && copied) {
            there = copied;
            return writer_.addNote(copied, row.detail, error);
        }
        // Any other event, and a run end or note whose item has no copy, is recorded against the
        // meter alone.
        return writer_.recordEvent(meter, row.event, row.detail, error);
    }

    ArchiveReader reader_;
    ArchiveWriter writer_;
    QHash<qint64, ArchiveMeter> meters_;
    QHash<qint64, ArchiveReader::Item> items_;
    QHash<qint64, qint64> copies_;    // source item: its copy on the target
    QHash<qint64, QStringList> logs_; // source meter: its log as last downloaded
};
} // namespace

bool ArchivePush::push(ArchiveDatabase& source, ArchiveDatabase& target, Result& result,
                       QString& error) {
    // A changed archive is not made to look whole by moving it.
    const ArchiveVerifier::Result verified = ArchiveVerifier::verify(source);
    if (!verified.ok) {
        error = QStringLiteral("the archive to push does not verify: ") +
                ArchiveVerifier::describe(verified);
        return false;
    }
    Replay replay(source, target);
    // The source's items must be loaded before its rows are replayed; audit(0) gives every row,
    // ordered by id.
    const auto rows = replay.load(error) ? ArchiveReader(source).audit(0, error) : std::nullopt;
    if (!rows)
        return false;
    // Stops at the first failing row; result keeps the counts of the rows done before it.
    for (const ArchiveReader::AuditRow& row : *rows)
        if (!replay.row(row, result, error))
            return false;
    return true;
}
