#include "core/archive/ArchiveRecorder.h"

#include "core/archive/ArchiveContent.h"
#include "core/archive/Attribution.h"
#include "core/session/MeterIdentity.h"
#include "core/settings/AppState.h"

#include <utility>

ArchiveRecorder::ArchiveRecorder(QObject* parent, const QString& spoolFolder)
    : QObject(parent), location_(ArchiveDatabase::defaultPath()), spool_(spoolFolder) {}

ArchiveRecorder::~ArchiveRecorder() = default;

ArchiveMeter ArchiveRecorder::meterOf(const AppState& state) {
    return {state.modelCode, state.serialNumber, state.firmwareVersion};
}

ArchiveMeter ArchiveRecorder::meterOf(const MeterIdentity& identity) {
    return {identity.modelCode, identity.serialNumber, identity.firmwareVersion};
}

void ArchiveRecorder::setLocation(const QString& path) {
    if (path == location_)
        return;
    location_ = path;
    writer_.reset();
    database_.reset();
    failing_ = false;
}

void ArchiveRecorder::failed(const QString& why) {
    // The next write opens the archive again: a full disk may have room by then.
    writer_.reset();
    database_.reset();
    if (failing_)
        return;
    failing_ = true;
    emit unavailable(QStringLiteral("Readings are not being archived: ") + why);
}

ArchiveDatabase* ArchiveRecorder::database() {
    if (!database_ || !database_->isOpen()) {
        auto database = std::make_unique<ArchiveDatabase>();
        QString error;
        if (!database->openFile(location_, error)) {
            failed(error);
            return nullptr;
        }
        database_ = std::move(database);
        writer_ = std::make_unique<ArchiveWriter>(*database_, Attribution::current());
        if (!writer_->endInterruptedRuns(error)) {
            failed(error);
            return nullptr;
        }
    }
    return database_.get();
}

void ArchiveRecorder::wait(ArchiveSpool::Entry entry) {
    spool_.keep(entry);
    waiting_.append(std::move(entry));
}

bool ArchiveRecorder::ready() {
    if (!enabled_ || !database())
        return false;
    if (!spoolTaken_) {
        spoolTaken_ = true;
        QList<Waiting> left;
        for (ArchiveSpool::Entry& entry : spool_.left())
            left.append(std::move(entry));
        waiting_ = left + waiting_;
    }
    while (!waiting_.isEmpty()) {
        QString error;
        if (!archive(waiting_.first(), error)) {
            failed(error);
            return false;
        }
        waiting_.removeFirst();
    }
    failing_ = false;
    return true;
}

bool ArchiveRecorder::write(const ArchiveSpool::Entry& entry, ArchiveWriter::LogNews& news,
                            QString& error) {
    using Type = ArchiveSpool::Entry::Type;
    qint64 id = 0;
    return entry.type == Type::Log ? writer_->archiveLog(entry.meter, entry.item, news, error)
           : entry.type == Type::Item
               ? writer_->archiveItem(entry.meter, entry.item, id, error)
               : writer_->recordEvent(entry.meter, entry.event, entry.detail, error);
}

bool ArchiveRecorder::submit(ArchiveSpool::Entry entry, ArchiveWriter::LogNews& news) {
    if (!enabled_)
        return false;
    if (ready()) {
        QString error;
        if (write(entry, news, error))
            return true;
        failed(error);
    }
    wait(std::move(entry));
    return false;
}

bool ArchiveRecorder::archive(Waiting& waiting, QString& error) {
    if (auto* entry = std::get_if<ArchiveSpool::Entry>(&waiting)) {
        ArchiveWriter::LogNews news;
        const bool done = write(*entry, news, error);
        if (done)
            spool_.done(*entry);
        return done;
    }
    auto& rest = std::get<RunRest>(waiting);
    // What went in stays in: a retry goes on from the first line that did not.
    while (!rest.lines.isEmpty()) {
        if (!writer_->appendRunLine(rest.id, rest.firstSeq, rest.lines.first(),
                                    rest.arrivals.first(), error))
            return false;
        ++rest.firstSeq;
        rest.lines.removeFirst();
        rest.arrivals.removeFirst();
    }
    return writer_->endRun(rest.id, rest.ended, error);
}

ArchiveRecorder::LogNews ArchiveRecorder::logDownloaded(const ArchiveMeter& meter,
                                                        const ArchiveItem& download) {
    LogNews news;
    news.total = int(download.lines.size());
    ArchiveWriter::LogNews written;
    news.archived = submit({ArchiveSpool::Entry::Type::Log, meter, download, {}, {}, {}}, written);
    news.fresh = news.archived ? written.fresh : 0;
    return news;
}

void ArchiveRecorder::blockFetched(const ArchiveMeter& meter, const ArchiveItem& block) {
    ArchiveWriter::LogNews unused;
    submit({ArchiveSpool::Entry::Type::Item, meter, block, {}, {}, {}}, unused);
}

void ArchiveRecorder::recordEvent(const ArchiveMeter& meter, const QString& event,
                                  const QString& detail) {
    ArchiveWriter::LogNews unused;
    submit({ArchiveSpool::Entry::Type::Event, meter, {}, event, detail, {}}, unused);
}

bool ArchiveRecorder::addNote(qint64 item, const QString& text, QString& error) {
    if (!database()) {
        error = QStringLiteral("the archive cannot be opened");
        return false;
    }
    return writer_->addNote(item, text, error);
}

void ArchiveRecorder::logErased(const ArchiveMeter& meter) {
    recordEvent(meter, ArchiveContent::kErase, QString());
}

int ArchiveRecorder::unarchivedInLog(const ArchiveMeter& meter, int numLogged) {
    return ready() ? writer_->unarchivedInLog(meter, numLogged) : -1;
}

void ArchiveRecorder::runStarted(const ArchiveMeter& meter, const ArchiveItem& heading) {
    // A run that was never said to end ends where the next begins.
    if (run_)
        runEnded(heading.started);
    run_ = Run{meter, heading, 0, 0, QString(), false};
    if (!enabled_ || !ready())
        return;
    QString error;
    if (!writer_->beginRun(meter, heading, run_->id, error)) {
        run_->id = 0;
        failed(error);
    }
}

bool ArchiveRecorder::flushRun(QString& error) {
    Run& run = *run_;
    while (run.archived < run.item.lines.size()) {
        const int i = run.archived;
        if (!writer_->appendRunLine(run.id, i, run.item.lines[i], run.item.arrivals[i], error))
            return false;
        ++run.archived;
    }
    return true;
}

void ArchiveRecorder::runText(const QString& text, qint64 arrivedMs) {
    if (!run_)
        return;
    Run& run = *run_;
    // Lines end at LF, CR LF or a lone CR, as the workspace shows them.
    for (const QChar c : text) {
        const bool crLf = c == u'\n' && run.afterCR;
        run.afterCR = c == u'\r';
        if (crLf)
            continue;
        if (c == u'\n' || c == u'\r') {
            run.item.lines.append(std::exchange(run.partial, QString()));
            run.item.arrivals.append(arrivedMs);
        } else {
            run.partial += c;
        }
    }
    if (run.id == 0 || !enabled_ || !ready())
        return;
    QString error;
    if (!flushRun(error))
        failed(error);
}

void ArchiveRecorder::runEnded(const QDateTime& ended) {
    if (!run_)
        return;
    Run run = std::move(*run_);
    run_.reset();
    // A last line without its end is kept as the workspace keeps it.
    if (!run.partial.isEmpty()) {
        run.item.lines.append(run.partial);
        run.item.arrivals.append(run.item.arrivals.isEmpty() ? -1 : run.item.arrivals.last());
    }
    run.item.ended = ended;
    if (!enabled_)
        return;
    if (run.id == 0) {
        ArchiveWriter::LogNews unused;
        submit({ArchiveSpool::Entry::Type::Item, run.meter, run.item, {}, {}, {}}, unused);
        return;
    }
    waiting_.append(RunRest{run.id, run.archived, run.item.lines.mid(run.archived),
                            run.item.arrivals.mid(run.archived), ended});
    ready();
}
