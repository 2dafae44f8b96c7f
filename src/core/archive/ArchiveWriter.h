#pragma once

#include "core/archive/ArchiveTypes.h"
#include "core/archive/Attribution.h"
#include "core/archive/AuditChain.h"

#include <QDateTime>
#include <QString>
#include <optional>

class ArchiveDatabase;
class QSqlQuery;

// Writes to the archive: meters, items with their lines, and the audit row of each, all of one
// call in one transaction. Lines are only ever inserted; an item's own row is completed once,
// when its run ends. Every operation returns false with the database's reason in error.
class ArchiveWriter {
public:
    ArchiveWriter(ArchiveDatabase& database, Attribution who);

    // Where the audit row of the next write comes from, when not from this program just now:
    // origin names it once in the archive (a spooled entry, a row of another archive); who and
    // the times, when set, are those of the row it copies.
    struct Provenance {
        QString origin;
        std::optional<Attribution> who;
        QString atUtc, atLocal;
    };
    void setProvenance(Provenance provenance) { next_ = std::move(provenance); }
    // Whether an audit row of that origin is in the archive already, and its item (0: none).
    bool findOrigin(const QString& origin, bool& found, qint64& item, QString& error);

    struct LogNews {
        qint64 item = 0;
        int total = 0; // records in the download
        int fresh = 0; // of them, not archived before
    };
    // A log download: only the records that follow what is archived of the meter's log are
    // stored.
    bool archiveLog(const ArchiveMeter& meter, const ArchiveItem& log, LogNews& news,
                    QString& error);
    // A whole item at once: GLP, max/min, or a run archived after the fact.
    bool archiveItem(const ArchiveMeter& meter, const ArchiveItem& item, qint64& id,
                     QString& error);

    // A run, line by line as it arrives.
    bool beginRun(const ArchiveMeter& meter, const ArchiveItem& heading, qint64& id,
                  QString& error);
    // A run that may have been begun before under origin (its answer lost): then that one.
    bool beginRunOnce(const ArchiveMeter& meter, const ArchiveItem& heading, const QString& origin,
                      qint64& id, QString& error);
    bool appendRunLine(qint64 run, int seq, const QString& text, qint64 arrivedMs, QString& error);
    // interrupted: its program ended before the run did.
    bool endRun(qint64 run, const QDateTime& ended, QString& error, bool interrupted = false);
    // Runs a killed program left open are ended, as far as their lines go.
    bool endInterruptedRuns(QString& error);

    // An event without an item (erase, export, archive moved, ...); meter may be unknown.
    bool recordEvent(const ArchiveMeter& meter, const QString& event, const QString& detail,
                     QString& error);
    bool addNote(qint64 item, const QString& text, QString& error);

    // How many records of a log of numLogged are not in the archive (a log shorter than the
    // archived one was erased or changed: all of it). -1 when the archive cannot say.
    int unarchivedInLog(const ArchiveMeter& meter, int numLogged);
    // The meter's log as archived since its last erase, oldest first.
    bool archivedLog(qint64 meterId, QStringList& log, QString& error);

private:
    bool meterId(const ArchiveMeter& meter, bool create, qint64& id, QString& error);
    // lineCount -1: a run that begins, whose end and counts come when it ends. content: what
    // the item's fields are in the archive, when wanted.
    bool insertItem(qint64 meter, const ArchiveItem& item, int lineCount, int newCount, int logKept,
                    qint64& id, QString& error, AuditChain::Content* content = nullptr);
    bool insertLines(qint64 item, int firstSeq, const QStringList& lines,
                     const QList<qint64>& arrivals, QString& error);
    // The audit row of an event; item 0 for none. Items' rows carry their content's hash:
    // `known`, the content as just written, else it is read back.
    bool appendAudit(qint64 meter, qint64 item, const QString& event, const QString& detail,
                     QString& error, const AuditChain::Content* known = nullptr);
    // One call's transaction: begun, then committed when all went well, else rolled back.
    bool begin(QString& error);
    bool finish(bool ok, QString& error);
    // A run's end and counts, with its audit row of that event.
    bool closeRun(qint64 run, const QDateTime& ended, const QString& event, QString& error);
    bool fail(const QSqlQuery& query, QString& error);
    // Whom the next row is by.
    const Attribution& who() const { return next_.who ? *next_.who : who_; }

    ArchiveDatabase& database_;
    Attribution who_;
    Provenance next_;
};
