#pragma once

#include "desktop/workspace/WorkspaceServices.h"

#include <QObject>
#include <memory>

class FindDialog;
class WorkspaceFiles;
class WorkspacePrinting;
class WorkspaceReport;
class WindowLayout;
class QPoint;

// The workspace: its text rules, the Edit menu and find, the data-format dialog, save and
// open, printing and the main window's layout. Connects itself to the controls it serves.
class WorkspaceCommands : public QObject {
    Q_OBJECT
public:
    explicit WorkspaceCommands(const WorkspaceServices& services);
    ~WorkspaceCommands() override;

    // The save routine (Save button, Save menu item, the "Yes" of the save prompt).
    // Whether the workspace went into a file: the save dialog can be cancelled.
    bool SaveWorkspace();
    // Converts workspaceText as the data-format settings say and shows it in the workspace.
    void ApplyDataConversions();
    // The data-format dialog, modal; OK stores the settings. Also used by the setup wizard.
    void ShowFormatDialog();
    void OpenFileIntoWorkspace();
    void Print();
    void PrintSetup();
    // File > Report...: the readings as a PDF report.
    void Report();

    void Clear();
    void UndoClear();
    void SelectAll();
    void Copy();
    void Find();
    // The main window changed its size: its controls are laid out again.
    void windowResized();

private:
    void onTextChanged();
    void onSelectionChanged();
    void onContextMenu(const QPoint& pos);
    void connectControls();

    WorkspaceServices w_;
    std::unique_ptr<WorkspaceFiles> files_;
    std::unique_ptr<WorkspacePrinting> printing_;
    std::unique_ptr<WorkspaceReport> report_;
    std::unique_ptr<WindowLayout> layout_;
    std::unique_ptr<FindDialog> find_;
};
