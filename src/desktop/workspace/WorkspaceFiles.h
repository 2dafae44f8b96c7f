#pragma once

#include "core/text/SaveNames.h"
#include "desktop/workspace/WorkspaceServices.h"
#include "xlsx/ReadingWorkbook.h"

#include <QString>
#include <optional>

// Saving the workspace as plain or comma-delimited text, and opening a file for display.
class WorkspaceFiles {
public:
    explicit WorkspaceFiles(const WorkspaceServices& services) : w_(services) {}

    enum class Saved { Yes, Cancelled, Failed };
    Saved SaveWorkspace();
    void OpenFileIntoWorkspace();
    QString DefaultSaveName() const;
    DisplayKind displayKind() const;
    // The workspace's readings as a table, with the meter shown and the kind of run.
    ReadingWorkbook::Sheet sheet() const;

private:
    enum class Type { Text, CommaDelimited, Workbook };
    struct Chosen {
        QString path;
        Type type = Type::Text;
    };
    // nullopt when the dialog is cancelled.
    std::optional<Chosen> AskSaveFileName();
    QString fileContents(bool commaDelimited) const;
    bool write(const Chosen& chosen, bool append, QString& error) const;
    QString folder() const;
    void rememberFolder(const QString& path);

    WorkspaceServices w_;
    QString lastFolder_;
    // Kept between uses, as one dialog component keeps them: the name last used for saving or
    // opening (the open dialog starts with it) and the filter last chosen for saving.
    QString fileName_;
    int filterIndex_ = 0;
};
