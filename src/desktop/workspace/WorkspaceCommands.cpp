/*
 * Routes the workspace's menu items, buttons and control signals to handlers, and owns the helpers
 * that save and open files, print, make reports, lay out the window and find text. The constructor
 * builds those helpers from the shared WorkspaceServices, configures the workspace control and
 * makes all the connections. Edit handlers work on both the WorkspaceModel, which is the text as
 * kept, and the QPlainTextEdit, which is the text as shown. Each model change is pushed into the
 * control with setPlainText, which also fires onTextChanged. Undo Clear is enabled only by Clear
 * and is disabled again by any text change.
 */
#include "desktop/workspace/WorkspaceCommands.h"

#include "core/Prompts.h"
#include "core/readings/ReadingConversions.h"
#include "core/settings/AppState.h"
#include "core/settings/Settings.h"
#include "core/workspace/WorkspaceModel.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/workspace/FindDialog.h"
#include "desktop/workspace/FormatDisplayDialog.h"
#include "desktop/workspace/WindowLayout.h"
#include "desktop/workspace/WorkspaceFiles.h"
#include "desktop/workspace/WorkspacePrinting.h"
#include "desktop/workspace/WorkspaceReport.h"
#include "desktop/workspace/WorkspaceView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>

// The window is the QObject parent, so this object is deleted with the window. report_ takes
// files_ by reference, which works because files_ is declared before it and is therefore built
// first.
WorkspaceCommands::WorkspaceCommands(const WorkspaceServices& services)
    : QObject(&services.window), w_(services), files_(std::make_unique<WorkspaceFiles>(services)),
      printing_(std::make_unique<WorkspacePrinting>(
          services.controls.RichTextBox1, services.workspace, services.shell, services.dialogs,
          services.prompts, &services.window)),
      report_(std::make_unique<WorkspaceReport>(services, *files_)),
      layout_(std::make_unique<WindowLayout>(services.window, services.controls, services.state)) {
    WorkspaceView::configure(*w_.controls.RichTextBox1);
    connectControls();
}

// Defined here, where FindDialog and the other helpers are complete types, as each unique_ptr's
// deleter requires.
WorkspaceCommands::~WorkspaceCommands() = default;

void WorkspaceCommands::connectControls() {
    const MainControls& c = w_.controls;
    connect(c.RichTextBox1, &QPlainTextEdit::textChanged, this, &WorkspaceCommands::onTextChanged);
    connect(c.RichTextBox1, &QPlainTextEdit::selectionChanged, this,
            &WorkspaceCommands::onSelectionChanged);
    connect(c.RichTextBox1, &QWidget::customContextMenuRequested, this,
            &WorkspaceCommands::onContextMenu);

    connect(c.mnuSelectAll, &QAction::triggered, this, &WorkspaceCommands::SelectAll);
    connect(c.mnuCopy, &QAction::triggered, this, &WorkspaceCommands::Copy);
    connect(c.mnuClear, &QAction::triggered, this, &WorkspaceCommands::Clear);
    connect(c.mnuUndoClear, &QAction::triggered, this, &WorkspaceCommands::UndoClear);
    connect(c.mnuFind, &QAction::triggered, this, &WorkspaceCommands::Find);

    connect(c.mnuOpen, &QAction::triggered, this, &WorkspaceCommands::OpenFileIntoWorkspace);
    connect(c.cmdOpenFile, &QPushButton::clicked, this, &WorkspaceCommands::OpenFileIntoWorkspace);
    connect(c.mnuSave, &QAction::triggered, this, &WorkspaceCommands::SaveWorkspace);
    connect(c.cmdSaveFile, &QPushButton::clicked, this, &WorkspaceCommands::SaveWorkspace);
    connect(c.mnuPrint, &QAction::triggered, this, &WorkspaceCommands::Print);
    connect(c.cmdPrint, &QPushButton::clicked, this, &WorkspaceCommands::Print);
    connect(c.mnuPrintSetUp, &QAction::triggered, this, &WorkspaceCommands::PrintSetup);
    connect(c.mnuReport, &QAction::triggered, this, &WorkspaceCommands::Report);
    // The voltage display stops before the modal format dialog opens.
    connect(c.mnuFormatDisplay, &QAction::triggered, this, [this] {
        w_.shell.StopVoltageDisplay();
        ShowFormatDialog();
    });
}

bool WorkspaceCommands::SaveWorkspace() {
    // Cancelled and Failed both come back as false.
    return files_->SaveWorkspace() == WorkspaceFiles::Saved::Yes;
}
void WorkspaceCommands::OpenFileIntoWorkspace() {
    files_->OpenFileIntoWorkspace();
}
void WorkspaceCommands::Print() {
    printing_->Print();
}
void WorkspaceCommands::Report() {
    report_->Report();
}

void WorkspaceCommands::PrintSetup() {
    printing_->PrintSetup();
}

void WorkspaceCommands::ApplyDataConversions() {
    const AppState& s = w_.state;
    WorkspaceModel& workspace = w_.workspace;
    // The conversions replace the model's own text; refilling the control afterwards fires
    // onTextChanged.
    workspace.setText(
        ReadingConversions::fromSettings(s.convertMsToUs, s.convertPpkToPpm, s.convertAsterisks)
            .apply(workspace.text()));
    w_.controls.RichTextBox1->setPlainText(workspace.text());
}

void WorkspaceCommands::ShowFormatDialog() {
    FormatDisplayDialog dialog(w_.state, &w_.window);
    // Settings are written only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        Settings::SaveSettings(w_.state, w_.prompts);
}

// Save, Print and the Edit items follow whether the workspace holds text; while a continuous
// run fills it, the run's own enabling rules apply. Any change ends the chance to undo a Clear.
void WorkspaceCommands::onTextChanged() {
    const MainControls& c = w_.controls;
    // When the control is empty, the column header is emptied as well.
    if (c.RichTextBox1->document()->isEmpty())
        c.lblHeader->clear();
    w_.shell.updateCommands();
    c.mnuUndoClear->setEnabled(false);
}

void WorkspaceCommands::onSelectionChanged() {
    const MainControls& c = w_.controls;
    const QTextCursor cursor = c.RichTextBox1->textCursor();
    c.mnuCopy->setEnabled(cursor.hasSelection());
    // characterCount also counts the document's final paragraph separator, so one less is the text
    // length: "abc" gives 4, so the length is 3, and a selection from 0 to 3 disables Select All.
    const int length = c.RichTextBox1->document()->characterCount() - 1;
    const bool wholeText = cursor.selectionStart() == 0 && cursor.selectionEnd() == length;
    c.mnuSelectAll->setEnabled(!wholeText);
}

void WorkspaceCommands::onContextMenu(const QPoint& pos) {
    const MainControls& c = w_.controls;
    // No context menu appears while the Edit menu is disabled, while the real-time or
    // display-interval timer runs, or while a voltage display fills the workspace.
    if (!c.mnuEdit->isEnabled() || c.tmrRealTime->isActive() || c.tmrDisplayInterval->isActive() ||
        w_.workspace.kind() == WorkspaceModel::Kind::Voltage)
        return;
    // pos arrives in viewport coordinates, so the viewport maps it to the screen.
    c.mnuEdit->popup(c.RichTextBox1->viewport()->mapToGlobal(pos));
}

void WorkspaceCommands::Clear() {
    const MainControls& c = w_.controls;
    WorkspaceModel& workspace = w_.workspace;
    // The voltage timer stops even when the clear is then refused.
    c.tmrDisplayVoltage->stop();
    // Nothing is cleared while a real-time run is active.
    if (c.tmrRealTime->isActive())
        return;
    w_.shell.PromptSaveAndClear(QString());
    w_.shell.UncheckDisplayMenus();
    // The text and the header are kept for UndoClear before both are emptied.
    workspace.keepForUndo(workspace.text(), c.lblHeader->text());
    c.lblHeader->clear();
    workspace.clear();
    // setPlainText fires onTextChanged, which disables Undo Clear, so the item can only be enabled
    // after that call.
    c.RichTextBox1->setPlainText(workspace.text());
    c.mnuUndoClear->setEnabled(true);
}

void WorkspaceCommands::UndoClear() {
    const MainControls& c = w_.controls;
    WorkspaceModel& workspace = w_.workspace;
    // Restores the header and text kept by Clear, then refills the control.
    c.lblHeader->setText(workspace.undoHeader());
    workspace.setText(workspace.undoText());
    c.RichTextBox1->setPlainText(workspace.text());
    // One level only, also when the text did not change.
    c.mnuUndoClear->setEnabled(false);
}

void WorkspaceCommands::windowResized() {
    layout_->apply();
}

void WorkspaceCommands::SelectAll() {
    // Ignored during a real-time run.
    if (!w_.controls.tmrRealTime->isActive())
        w_.controls.RichTextBox1->selectAll();
}

void WorkspaceCommands::Copy() {
    QClipboard* clipboard = QApplication::clipboard();
    // The clipboard is cleared first, and then given the selection's plain text, which is empty
    // when nothing is selected.
    clipboard->clear();
    clipboard->setText(w_.controls.RichTextBox1->textCursor().selection().toPlainText());
}

void WorkspaceCommands::Find() {
    // The dialog is created on first use and then kept, so its search text carries over to the
    // next Find.
    if (!find_)
        find_ = std::make_unique<FindDialog>(w_.state, w_.workspace, w_.controls.RichTextBox1,
                                             w_.prompts, w_.window);
    find_->start();
}
