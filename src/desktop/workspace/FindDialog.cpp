/*
 * Runs the non-modal Find dialog over the workspace control. start() sets the search position from
 * the caret, disables the main window and shows the dialog. findNext() searches the workspace text
 * and selects each hit in the control, and dismiss() reverses start(). The search position and the
 * search text's length are kept in AppState (findStart, findTextLength), so they carry over
 * between showings. FindText positions are 1-based indices into the workspace text, and 0 means no
 * match; they are mapped to control positions before anything is selected.
 */
#include "desktop/workspace/FindDialog.h"

#include "core/Prompts.h"
#include "core/settings/AppState.h"
#include "core/text/FindText.h"
#include "core/workspace/WorkspaceModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <QWindow>

FindDialog::FindDialog(AppState& state, const WorkspaceModel& workspace, QPlainTextEdit* view,
                       Prompts& prompts, QWidget& window)
    : QDialog(nullptr), s_(state), workspace_(workspace), view_(view), prompts_(prompts),
      w_(window) {
    setObjectName(QStringLiteral("frmFind"));
    setWindowTitle(QStringLiteral(" Find"));
    setModal(false);

    auto* label = new QLabel(QStringLiteral("Search  text :"), this);
    label->setObjectName(QStringLiteral("Label1"));
    text1_ = new QLineEdit(this);
    text1_->setObjectName(QStringLiteral("Text1"));
    // Enter in the text box presses the default button, Find.
    auto* find = new QPushButton(QStringLiteral("Find"), this);
    find->setObjectName(QStringLiteral("cmdFind"));
    find->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // With autoDefault off, Cancel cannot become the default button when it has focus, so Enter
    // still searches.
    cancel->setAutoDefault(false);

    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(text1_, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(find);
    buttons->addWidget(cancel);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(row, 1);
    layout->addLayout(buttons);
    // The width is fixed at 420 pixels, and the height is only what the layout asks for.
    resize(420, sizeHint().height());

    connect(find, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Cancel, Escape and the window frame all end here; the dialog is only hidden.
    connect(this, &QDialog::rejected, this, &FindDialog::dismiss);
}

void FindDialog::start() {
    AppState& s = s_;
    const QTextCursor cursor = view_->textCursor();
    // The search starts relative to the selection's start, or the caret, mapped from a control
    // position to an index into the workspace text; an index of 3 gives findStart 5, and qMax
    // keeps the result at 1 or more.
    s.findStart = static_cast<qint32>(
        qMax<qsizetype>(1, FindText::textIndex(workspace_.text(), cursor.selectionStart()) + 2));
    w_.setEnabled(false);
    // Only a selection replaces the search text; without one, the text and length from the last
    // search stay, and the selection set at the end covers them.
    if (cursor.hasSelection()) {
        const QString selected = cursor.selection().toPlainText();
        text1_->setText(selected);
        s.findTextLength = static_cast<int>(selected.size());
    }
    // create() makes the native window, so a transient parent can be set before the first show;
    // that link keeps the parentless dialog above the main window.
    if (!windowHandle())
        create();
    if (windowHandle() && w_.windowHandle())
        windowHandle()->setTransientParent(w_.windowHandle());
    show();
    raise();
    activateWindow();
    text1_->setFocus();
    // Selects the first findTextLength characters, which is the whole text when it came from the
    // selection or from the last search.
    text1_->setSelection(0, s.findTextLength);
}

void FindDialog::findNext() {
    AppState& s = s_;
    const QString search = text1_->text();
    s.findTextLength = static_cast<int>(search.size());
    // An empty search only returns focus to the box and searches nothing.
    if (search.isEmpty()) {
        text1_->setFocus();
        text1_->deselect();
        return;
    }
    // Searches from findStart; a result of 0 means no match.
    const qsizetype p = FindText::find(workspace_.text(), search, s.findStart);
    if (p == 0) {
        // The message box must not belong to a disabled window; it is modal itself, so the
        // main window stays out of reach until the message is closed.
        w_.setEnabled(true);
        prompts_.show(QStringLiteral("Search  text  not  found."), Prompts::Icon::Exclamation,
                      Prompts::Buttons::Ok);
        // reject() emits rejected, which reaches dismiss() and hides the dialog; findStart is left
        // as it was.
        reject();
        return;
    }
    QPlainTextEdit* edit = view_;
    QTextCursor cursor = edit->textCursor();
    // The anchor goes before the match and the cursor after it: p = 5 with "ab" selects text
    // indices 4 to 6, each mapped through documentPosition into the control's positions.
    cursor.setPosition(static_cast<int>(FindText::documentPosition(workspace_.text(), p - 1)));
    cursor.setPosition(
        static_cast<int>(FindText::documentPosition(workspace_.text(), p - 1 + search.size())),
        QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
    // The next search starts one place past this match's start, so after p = 5 it resumes at 6.
    s.findStart = static_cast<qint32>(p + 1);
    text1_->setFocus();
    // Focus returns to the box with its text selected, so Enter searches again or typing replaces
    // the text.
    text1_->selectAll();
}

// The main window is enabled before it is given activation and focus, because a disabled window
// cannot take them; the dialog is then hidden and keeps its text.
void FindDialog::dismiss() {
    w_.setEnabled(true);
    w_.activateWindow();
    w_.setFocus();
    hide();
}
