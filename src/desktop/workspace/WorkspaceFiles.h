#pragma once

#include "core/text/SaveNames.h"
#include "desktop/workspace/WorkspaceServices.h"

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

private:
    struct Chosen {
        QString path;
        bool commaDelimited = false;
    };
    // nullopt when the dialog is cancelled.
    std::optional<Chosen> AskSaveFileName();
    QString fileContents(bool commaDelimited) const;
    QString folder() const;
    void rememberFolder(const QString& path);

    WorkspaceServices w_;
    QString lastFolder_;
    // Kept between uses, as one dialog component keeps them: the name last used for saving or
    // opening (the open dialog starts with it) and the filter last chosen for saving.
    QString fileName_;
    int filterIndex_ = 0;
};
