/*
 * Saves the workspace as plain text, comma-delimited text or an Excel workbook, and opens a text
 * file into the workspace. SaveWorkspace gets a name through AskSaveFileName and settles any clash
 * with an existing file through FileExistsDialog. It then calls write(), which picks the text or
 * the workbook writer by the chosen type. Saved files are built from copies, so saving leaves the
 * workspace text unchanged. The last folder, file name and filter index are kept across calls and
 * seed the next dialog.
 */
#include "desktop/workspace/WorkspaceFiles.h"

#include "core/Prompts.h"
#include "core/settings/AppState.h"
#include "core/text/SavedText.h"
#include "core/text/WorkspaceFileIO.h"
#include "core/workspace/WorkspaceModel.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/PlatformDialogs.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/workspace/FileExistsDialog.h"
#include "xlsx/ReadingWorkbook.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// Only a regular file counts; a folder of that name does not.
bool fileExists(const QString& path) {
    return QFileInfo(path).isFile();
}
} // namespace

// Turns the workspace kind into DisplayKind flags, with at most one set; a kind outside these six
// sets none.
DisplayKind WorkspaceFiles::displayKind() const {
    using Kind = WorkspaceModel::Kind;
    const Kind kind = w_.workspace.kind();
    DisplayKind k;
    k.realTime = kind == Kind::RealTime;
    k.log = kind == Kind::Log;
    k.glp = kind == Kind::Glp;
    k.voltage = kind == Kind::Voltage;
    k.maxMin = kind == Kind::MaxMin;
    k.listen = kind == Kind::Listen;
    return k;
}

QString WorkspaceFiles::DefaultSaveName() const {
    return SaveNames::defaultName(displayKind());
}

QString WorkspaceFiles::folder() const {
    // Uses the last folder, or the data folder when none was used yet.
    return lastFolder_.isEmpty() ? w_.dataFolder : lastFolder_;
}

void WorkspaceFiles::rememberFolder(const QString& path) {
    lastFolder_ = QFileInfo(path).absolutePath();
}

std::optional<WorkspaceFiles::Chosen> WorkspaceFiles::AskSaveFileName() {
    const QStringList filters = SaveNames::saveFilters(displayKind());
    // A filter index beyond the filters offered now (plain text only) starts on the first.
    const int index = filterIndex_ < filters.size() ? filterIndex_ : 0;
    const auto answer =
        w_.dialogs.askSaveFile(&w_.window, {folder(), DefaultSaveName(), filters, index});
    if (!answer)
        return std::nullopt;
    // The raw index is stored even when it is out of range for these filters; the next call clamps
    // it.
    filterIndex_ = answer->filterIndex;
    const int filter = answer->filterIndex < filters.size() ? answer->filterIndex : 0;
    // Filter 1 is comma-delimited, 2 is a workbook, and anything else is plain text; for example,
    // index 2 with only one filter offered becomes 0 and saves as text.
    const Type type = filter == 1   ? Type::CommaDelimited
                      : filter == 2 ? Type::Workbook
                                    : Type::Text;
    // SaveNames adds the filter's default extension, and the final path becomes the remembered
    // folder and file name.
    Chosen chosen{SaveNames::withDefaultExtension(answer->path, filter), type};
    rememberFolder(chosen.path);
    fileName_ = chosen.path;
    return chosen;
}

// What goes into the file. The conversions work on a copy: the workspace keeps the text it
// shows, so finding, a later save and a continued run still see the readings as received.
QString WorkspaceFiles::fileContents(bool commaDelimited) const {
    const AppState& s = w_.state;
    const MainControls& c = w_.controls;
    // The header text goes in only while the header label shows text; convertAsterisks == 1 and
    // whether this is a GLP run are passed on to SavedText.
    return SavedText::contents(w_.workspace.text(), commaDelimited, s.convertAsterisks == 1,
                               w_.workspace.kind() == WorkspaceModel::Kind::Glp,
                               c.lblHeader->text().isEmpty() ? QString() : s.headerText);
}

// The workspace as an Excel workbook: its lines as the workspace shows them (converted as the
// data-format settings said when the run or download ended), a run's lines with their arrival.
ReadingWorkbook::Sheet WorkspaceFiles::sheet() const {
    const WorkspaceModel& m = w_.workspace;
    QStringList lines;
    QList<qint64> arrivals;
    for (int i = 0; i < m.lineCount(); ++i) {
        lines.append(m.line(i));
        // Lines without a recorded arrival get -1.
        arrivals.append(m.arrivalOf(i).value_or(-1));
    }
    const QString header =
        w_.controls.lblHeader->text().isEmpty() ? QString() : w_.state.headerText;
    using Kind = WorkspaceModel::Kind;
    const QString kind = m.kind() == Kind::Log        ? ArchiveKind::kLog
                         : m.kind() == Kind::RealTime ? ArchiveKind::kRealTime
                         : m.kind() == Kind::Listen   ? ArchiveKind::kListen
                         : m.kind() == Kind::Glp      ? ArchiveKind::kGlp
                         : m.kind() == Kind::MaxMin   ? ArchiveKind::kMaxMin
                                                      : QString(); // an opened file, a voltage
    // The table is built with today's date.
    return {ArchiveRecorder::meterOf(w_.state), kind,
            ReadingTable::build(lines, header, QDate::currentDate(), arrivals)};
}

bool WorkspaceFiles::write(const Chosen& chosen, bool append, QString& error) const {
    // A workbook is always written whole; append applies only to the text types.
    if (chosen.type == Type::Workbook)
        return ReadingWorkbook::write(chosen.path, sheet(), error);
    return WorkspaceFileIO::write(chosen.path, fileContents(chosen.type == Type::CommaDelimited),
                                  append, error);
}

WorkspaceFiles::Saved WorkspaceFiles::SaveWorkspace() {
    w_.shell.StopVoltageDisplay();
    std::optional<Chosen> chosen;
    QString existsChoice; // "Append", "Overwrite", "Rename"; "" when the file is new
    // Loops until a name is settled: either a new file, or an existing one with Append or
    // Overwrite. Any other choice, such as Rename, asks for a name again.
    for (;;) {
        chosen = AskSaveFileName();
        if (!chosen)
            return Saved::Cancelled;
        if (!fileExists(chosen->path))
            break;
        FileExistsDialog dialog(&w_.window);
        dialog.exec();
        existsChoice = dialog.choice();
        // A workbook is one sheet, whole: there is nothing to append to.
        if (existsChoice == QLatin1String("Append") && chosen->type == Type::Workbook) {
            w_.prompts.show(QStringLiteral("An Excel workbook cannot be appended to.  Please "
                                           "choose Overwrite or another name."),
                            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
            continue;
        }
        if (existsChoice == QLatin1String("Append") || existsChoice == QLatin1String("Overwrite"))
            break;
    }
    const bool append = existsChoice == QLatin1String("Append");
    QString error;
    // On failure the error is shown, and the saved flag, the journal and the archive are left
    // untouched.
    if (!write(*chosen, append, error)) {
        w_.prompts.show(error, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return Saved::Failed;
    }
    // Only after a successful write is the workspace marked saved, the journal told, and an
    // exported event archived with the path.
    w_.workspace.setSaved(true);
    w_.journal.workspaceSaved();
    w_.archive.recordEvent(ArchiveRecorder::meterOf(w_.state), QStringLiteral("exported"),
                           chosen->path);
    return Saved::Yes;
}

void WorkspaceFiles::OpenFileIntoWorkspace() {
    const MainControls& c = w_.controls;
    w_.shell.StopVoltageDisplay();
    // The save prompt comes before the open dialog, so it runs even when the open is then
    // cancelled.
    w_.shell.PromptSaveAndClear(QString());
    const auto path =
        w_.dialogs.askOpenFile(&w_.window, {folder(), fileName_, SaveNames::openFilters()});
    if (!path)
        return;
    // The folder and name are remembered even when the file turns out to be missing; in that case
    // the name is dropped, so the next open dialog does not start on it.
    rememberFolder(*path);
    fileName_ = *path;
    if (!fileExists(*path)) {
        fileName_.clear();
        w_.prompts.show(QStringLiteral("        File not found!        "), Prompts::Icon::None,
                        Prompts::Buttons::Ok);
    } else {
        // Read into a copy first: a file that cannot be read leaves the workspace as it was.
        QString text;
        QString error;
        if (!WorkspaceFileIO::readForDisplay(*path, text, error)) {
            w_.prompts.show(error, Prompts::Icon::Information, Prompts::Buttons::Ok);
            return;
        }
        w_.workspace.setText(text);
        c.lblHeader->clear();
        // Only a successful read gets here: the header is emptied and the control refilled, which
        // fires the text-changed handling.
        c.RichTextBox1->setPlainText(w_.workspace.text());
        w_.shell.UncheckDisplayMenus();
    }
}
