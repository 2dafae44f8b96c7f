#pragma once

#include <QDialog>

class Prompts;
class QPlainTextEdit;
class WorkspaceModel;
struct AppState;
class QLineEdit;

// The find dialog. It is not modal, but the main window is disabled while it is up; it is
// created once and afterwards only shown and hidden, so it keeps its search text. It has no
// parent widget (a disabled parent would disable it too); it stays above the main window as
// its transient window.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    // window: the main window it stands over, disabled while the dialog is up.
    FindDialog(AppState& state, const WorkspaceModel& workspace, QPlainTextEdit* view,
               Prompts& prompts, QWidget& window);

    // The Find menu item: search from the caret, prefill the selected text, show.
    void start();

private:
    void findNext();
    void dismiss();

    AppState& s_;
    const WorkspaceModel& workspace_;
    QPlainTextEdit* view_;
    Prompts& prompts_;
    QWidget& w_;
    QLineEdit* text1_ = nullptr;
};
