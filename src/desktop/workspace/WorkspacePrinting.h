#pragma once

#include <QString>

class PlatformDialogs;
class Prompts;
class QPlainTextEdit;
class QWidget;
class ShellRoutines;
class WorkspaceModel;

// Print and Print Setup, on the main window's printer: the printer chosen in either dialog is
// kept for later printing.
class WorkspacePrinting {
public:
    WorkspacePrinting(QPlainTextEdit* view, const WorkspaceModel& workspace, ShellRoutines& shell,
                      PlatformDialogs& dialogs, Prompts& prompts, QWidget* window);

    void Print();
    void PrintSetup();

    // Removes the line breaks that trailing carriage returns of the workspace text left at
    // the end of the control (the control shows each CR as a line break).
    static int trailingCarriageReturns(const QString& text);

private:
    void removeTrailingCarriageReturns();

    QPlainTextEdit* view_;
    const WorkspaceModel& workspace_;
    ShellRoutines& shell_;
    PlatformDialogs& dialogs_;
    Prompts& prompts_;
    QWidget* window_;
};
