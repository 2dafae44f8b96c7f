#pragma once

#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveSpool.h"
#include "core/archive/ArchiveTypes.h"
#include "core/archive/ArchiveWriter.h"

#include <QObject>

struct AppState;
struct MeterIdentity;
#include <memory>
#include <variant>

// What every front end archives, the same way: each log download (only its new records), each
// GLP and max/min fetch, and each real-time and listen run line by line as it arrives. An archive
// that cannot be opened or written never stops the meter work: the front end is told once, what
// could not be archived is kept and archived, once, at the next successful open.
class ArchiveRecorder : public QObject {
    Q_OBJECT
public:
    // spoolFolder: where what waits to be archived is kept meanwhile.
    explicit ArchiveRecorder(QObject* parent = nullptr,
                             const QString& spoolFolder = ArchiveSpool::defaultFolder());
    // The meter as the archive files it.
    static ArchiveMeter meterOf(const MeterIdentity& identity);
    // The meter the window shows.
    static ArchiveMeter meterOf(const AppState& state);
    ~ArchiveRecorder() override;

    // The archive file; the default one unless set. Takes effect at the next write.
    void setLocation(const QString& path);
    const QString& location() const { return location_; }
    // Off: nothing is archived (what waits to be archived is kept for when it is on again).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }

    struct LogNews {
        bool archived = false;
        int total = 0, fresh = 0;
    };
    LogNews logDownloaded(const ArchiveMeter& meter, const ArchiveItem& download);
    void blockFetched(const ArchiveMeter& meter, const ArchiveItem& block);

    // A run: its lines are archived as they arrive. Text may hold several lines; a line without
    // its end yet waits for the rest.
    void runStarted(const ArchiveMeter& meter, const ArchiveItem& heading);
    void runText(const QString& text, qint64 arrivedMs);
    void runEnded(const QDateTime& ended);
    bool runActive() const { return run_.has_value(); }

    // How many records of the meter's log are not in the archive; -1 when it cannot say (the
    // archive is off or cannot be opened).
    int unarchivedInLog(const ArchiveMeter& meter, int numLogged);
    void logErased(const ArchiveMeter& meter);
    void recordEvent(const ArchiveMeter& meter, const QString& event, const QString& detail);
    // A note on an item (a sample ID, a comment), a new row beside it. False with the reason.
    bool addNote(qint64 item, const QString& text, QString& error);

    // The open archive, for looking back; nullptr (after telling why) when it cannot be opened.
    ArchiveDatabase* database();
    // Items and events that wait to be archived.
    int waiting() const { return int(waiting_.size()); }

signals:
    // The first failure of a streak: the readings are not being archived, and why.
    void unavailable(const QString& message);

private:
    struct RunRest {
        qint64 id = 0;
        int firstSeq = 0;
        QStringList lines;
        QList<qint64> arrivals;
        QDateTime ended;
    };
    // Whole items and events wait in the spool; the rest of a run begun in the archive waits
    // here only.
    using Waiting = std::variant<ArchiveSpool::Entry, RunRest>;
    struct Run {
        ArchiveMeter meter;
        ArchiveItem item;     // every line of the run so far
        qint64 id = 0;        // 0: not in the archive yet
        int archived = 0;     // lines of it in the archive
        QString partial;      // a line without its end yet
        bool afterCR = false; // an LF right after a CR ends no line of its own
    };

    // Opens the archive when it is closed; then archives what waits. False when it cannot.
    bool ready();
    bool archive(Waiting& waiting, QString& error);
    // A whole item or an event waits, in the spool too.
    void wait(ArchiveSpool::Entry entry);
    bool write(const ArchiveSpool::Entry& entry, ArchiveWriter::LogNews& news, QString& error);
    // Archives it now when the archive can be written, after what waits; else it waits. True
    // when it is archived.
    bool submit(ArchiveSpool::Entry entry, ArchiveWriter::LogNews& news);
    void failed(const QString& why);
    // Writes the run's lines not archived yet; false when the archive failed.
    bool flushRun(QString& error);

    QString location_;
    bool enabled_ = true;
    bool failing_ = false;
    std::unique_ptr<ArchiveDatabase> database_;
    std::unique_ptr<ArchiveWriter> writer_;
    QList<Waiting> waiting_;
    ArchiveSpool spool_;
    bool spoolTaken_ = false; // what ended programs left has been taken over
    std::optional<Run> run_;
};
