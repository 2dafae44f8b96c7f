/*
 * Writes the workspace readings as a PDF report and adds archive seal details where they can be
 * found. Report asks for a path and builds ReportContent from the sheet that WorkspaceFiles
 * produces. It then lets the archive fill in more, writes the PDF and records a reported event. It
 * returns true only when the PDF was written.
 */
#include "desktop/workspace/WorkspaceReport.h"

#include "core/Prompts.h"
#include "core/archive/ArchiveRecorder.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/shell/PlatformDialogs.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/workspace/WorkspaceFiles.h"
#include "report/ReadingReport.h"
#include "report/ReportArchive.h"

#include <QDir>
#include <QFileInfo>

bool WorkspaceReport::Report() {
    w_.shell.StopVoltageDisplay();
    // Starts in the folder of the last report, or the data folder when there is none.
    const QString folder =
        lastPath_.isEmpty() ? w_.dataFolder : QFileInfo(lastPath_).absolutePath();
    const QString name = QDir(folder).filePath(files_.DefaultSaveName() + QStringLiteral(".pdf"));
    const auto answer = w_.dialogs.askSaveFile(
        &w_.window, {folder, name, {QStringLiteral("PDF report (*.pdf)")}, 0});
    if (!answer)
        return false;
    QString path = answer->path;
    // A name without a suffix gets .pdf; a name with another suffix is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".pdf");
    lastPath_ = path;

    ReportContent content;
    ReadingReport::attribute(content);
    content.paper = ReadingReport::paperFor(QLocale::system());
    const ReadingWorkbook::Sheet sheet = files_.sheet();
    content.meter = sheet.meter;
    content.kind = sheet.kind;
    content.table = sheet.table;
    // The seal: the archived item shown, else the meter's latest of this kind, on the archive's
    // thread.
    const qint64 shown = w_.workspace.archiveItem();
    // Whatever this step returns, the report is written next; without a database, an item, or a
    // serial to look one up by, the content stays as built above.
    w_.archive.call(
        [&](ArchiveRecorder& r) {
            ArchiveDatabase* db = r.database();
            QString error;
            if (!db || (shown == 0 && content.meter.serial.isEmpty()))
                return false;
            // A shown archive item is used first; otherwise the meter's latest item of this kind,
            // where 0 means none was found.
            const qint64 item = shown != 0 ? shown
                                           : ReportArchive::latestItem(*db, content.meter.serial,
                                                                       content.kind, error);
            return item != 0 && ReportArchive::fill(*db, item, false, content, error);
        },
        false);
    QString error;
    if (!ReadingReport::write(path, content, error)) {
        w_.prompts.show(error, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return false;
    }
    // The reported event is recorded only after a successful write.
    w_.archive.recordEvent(content.meter, QStringLiteral("reported"), path);
    return true;
}
