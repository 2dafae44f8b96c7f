#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveRecorder.h"
#include "report/ReadingReport.h"
#include "report/ReportArchive.h"

#include <QFileInfo>

namespace {

// The archive the report reads its seal from: the file given, else the server, else the
// desktop's file. nullopt (after saying why) when it cannot be opened; a missing default file
// is no archive at all.
bool openArchive(ArchiveDatabase& database, const ReportOptions& o, bool& present) {
    QString error;
    present = true;
    if (o.archiveFile.isEmpty() && !o.archiveServer.isEmpty()) {
        if (Commands::openArchiveServer(database, o.archiveServer, error))
            return true;
    } else {
        const QString path =
            o.archiveFile.isEmpty() ? ArchiveDatabase::defaultPath() : o.archiveFile;
        if (!QFileInfo(path).isFile()) {
            present = false;
            return false;
        }
        if (database.openFile(path, error))
            return true;
    }
    complain(QStringLiteral("the archive cannot be opened: ") + error);
    return false;
}

} // namespace

// A PDF report of the meter's log, downloaded now (and archived, unless told not to), or of an
// item of the archive. The seal comes from the archive: the item's audit row and the chain's
// verification as it stands now.
int Commands::report(CliLink* link, const LogOptions& log, const ReportOptions& o) {
    ReportContent content;
    ReadingReport::attribute(content);
    content.paper = ReadingReport::paperFor(QLocale::system());
    int code = ExitCode::kDone;
    if (link) {
        const Download d = downloadLog(*link, log);
        if (!d.meter)
            return d.code;
        code = d.code;
        content.meter = *d.meter;
        content.kind = ArchiveKind::kLog;
        content.table = ReadingTable::fromText(d.text, d.header);
    }
    ArchiveDatabase database;
    bool present = false;
    const bool opened = (link == nullptr || log.archive) && openArchive(database, o, present);
    if (link == nullptr && !opened) {
        if (!present)
            complain(QStringLiteral("there is no archive to take item %1 from").arg(o.archiveItem));
        return ExitCode::kPort;
    }
    if (opened) {
        QString error;
        const qint64 item = link ? ReportArchive::latestItem(database, content.meter.serial,
                                                             ArchiveKind::kLog, error)
                                 : o.archiveItem;
        if (item != 0 && !ReportArchive::fill(database, item, link == nullptr, content, error)) {
            complain(error);
            if (link == nullptr)
                return error.startsWith(QLatin1String("the archive has no item")) ? ExitCode::kUsage
                                                                                  : ExitCode::kPort;
        }
    }
    QString error;
    if (!ReadingReport::write(o.output, content, error)) {
        complain(error);
        return ExitCode::kLinkFailed;
    }
    return code;
}
