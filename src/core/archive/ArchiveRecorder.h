#pragma once

#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveSpool.h"
#include "core/archive/ArchiveTypes.h"
#include "core/archive/ArchiveWriter.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

struct AppState;
struct MeterIdentity;
class Clock;

// What every front end archives, the same way: each log download (only its new records), each
// GLP and max/min fetch, and each real-time and listen run line by line as it arrives. An archive
// that cannot be opened or written never stops the meter work: the front end is told once, what
// could not be archived waits on this computer, and the archive is tried again after a pause that
// grows to a minute; what waits is then archived in order, once.
class ArchiveRecorder : public QObject {
    Q_OBJECT
public:
    // spoolFolder: where what waits to be archived is kept meanwhile. clock: for the pauses
    // between tries (the system's when none).
    explicit ArchiveRecorder(QObject* parent = nullptr,
                             const QString& spoolFolder = ArchiveSpool::defaultFolder(),
                             const Clock* clock = nullptr);
    // The meter as the archive files it.
    static ArchiveMeter meterOf(const MeterIdentity& identity);
    // The meter the window shows.
    static ArchiveMeter meterOf(const AppState& state);
    ~ArchiveRecorder() override;

    // The archive file on this computer; the default one unless set. Takes effect at the next
    // write.
    void setLocation(const QString& path);
    const QString& location() const { return location_; }
    // An archive server (a libpq connection string or URL) instead of the file; empty: the file.
    void setServer(const QString& connection);
    const QString& server() const { return server_; }
    // The server's password when neither ~/.pgpass nor PGPASSFILE has it; kept in memory only.
    void setPassword(const QString& password);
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
    // Items, events and runs that wait to be archived.
    int waiting() const;
    // Tries the archive again now, when its pause is over; what waits is then archived. The
    // first call archives what ended programs left, as a program's start should.
    void retry();

signals:
    // The first failure of a streak: the readings are not being archived, and why.
    void unavailable(const QString& message);
    // A line for the status bar while items wait ("Archive server unreachable: 3 items
    // waiting"); empty when none waits any more.
    void backlog(const QString& line);
    // The archive answers again and what waited is archived.
    void caughtUp(const QString& message);
    // The server wants a password that no password file gives; asked once per program run.
    void passwordWanted(const QString& server);

private:
    struct Run {
        ArchiveMeter meter;
        ArchiveItem item;     // every line of the run so far
        qint64 id = 0;        // 0: not in the archive yet
        int archived = 0;     // lines of it in the archive
        QString partial;      // a line without its end yet
        bool afterCR = false; // an LF right after a CR ends no line of its own
        // While the archive fails: the run's lines not archived, kept line by line.
        std::optional<ArchiveSpool::Entry> kept;
    };

    // Opens the archive when it is closed; then archives what waits. False when it cannot, or
    // when its pause after the last failure is not over.
    bool ready();
    // The entry, in the archive now; news of a log download when wanted.
    bool archive(ArchiveSpool::Entry& entry, QString& error,
                 ArchiveWriter::LogNews* news = nullptr);
    bool write(const ArchiveSpool::Entry& entry, ArchiveWriter::LogNews& news, QString& error);
    bool writeRun(ArchiveSpool::Entry& run, QString& error);
    // Archives it now when the archive can be written, after what waits; else it waits. True
    // when it is archived.
    bool submit(ArchiveSpool::Entry entry, ArchiveWriter::LogNews& news);
    void failed(const QString& why);
    // Writes the run's lines not archived yet; false when the archive failed.
    bool flushRun(QString& error);
    // The run's lines that wait are kept from now on, until they are archived.
    void keepRun();
    // A new place to write to: tried at once.
    void relocate();
    void tellBacklog();
    // The archive written to: the server unless there is none or it refused this program.
    bool onServer() const { return !server_.isEmpty() && !serverRefused_; }

    QString location_, server_, password_;
    bool enabled_ = true;
    bool failing_ = false;
    bool serverRefused_ = false; // its schema is newer: the file is written instead
    bool passwordAsked_ = false;
    bool runsClosed_ = false; // runs that killed programs left open have been ended
    std::unique_ptr<ArchiveDatabase> database_;
    std::unique_ptr<ArchiveWriter> writer_;
    QList<ArchiveSpool::Entry> waiting_;
    ArchiveSpool spool_;
    bool spoolTaken_ = false; // what ended programs left has been taken over
    std::optional<Run> run_;
    std::unique_ptr<Clock> ownClock_;
    const Clock* clock_;
    double pauseSeconds_ = 0; // after a failure, until the next try
    double retryAt_ = 0;
    QTimer retryTimer_;
    int backlogTold_ = 0; // what the status line says waits
};
