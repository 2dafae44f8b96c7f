#include "desktop/link/Exchange.h"

#include "core/settings/AppState.h"
#include "desktop/link/CommErrorDialog.h"
#include "desktop/link/CpuOverUseDialog.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

Exchange::Exchange(const MeterServices& services) : w_(services) {}

bool Exchange::inProgress() const {
    return w_.runner.busy() || commErrorOpen_;
}

void Exchange::ResetLink() {
    // The session tells linkReset() once the port is closed.
    w_.runner.call([](MeterSession& s) { s.resetLink(); });
}

void Exchange::endProgress() {
    w_.shell.setMessage(QString());
    w_.controls.ProgressBar1->hide();
}

void Exchange::linkReset() {
    const MainControls& c = w_.controls;
    AppState& s = w_.state;
    s.modelCode.clear();
    s.firmwareVersion.clear();
    s.serialNumber.clear();
    s.numLogged = 0;
    s.runActive = false;
    // Whatever ran has ended; the workspace keeps what it holds.
    w_.shell.EnableCommandsAfterRun();
    w_.shell.setLink(CommandStates::Link::Unconnected);

    // The labels went blank with the meter the session forgot.
    c.lblHeader->hide();
    w_.shell.setMessage(QString());
    c.ProgressBar1->hide();
    w_.window.setEnabled(true);
    w_.window.repaint();

    if (w_.workspace.kind() == WorkspaceModel::Kind::RealTime) {
        // The real-time table stays whole in the workspace; only the view is brought up to date
        // and the newest line put in view.
        const QString& text = w_.workspace.text();
        if (c.RichTextBox1->toPlainText() != text)
            c.RichTextBox1->setPlainText(text);
        c.RichTextBox1->moveCursor(QTextCursor::End);
    }
}

void Exchange::ShowCommError() {
    if (commErrorOpen_)
        return;
    commErrorOpen_ = true;
    endProgress();
    CommErrorDialog::Choice choice = CommErrorDialog::Choice::Cancel;
    {
        CommErrorDialog dialog(&w_.window);
        dialog.exec();
        choice = dialog.choice();
    }
    commErrorOpen_ = false;
    w_.runner.call([](MeterSession& s) { s.clearFailure(); });
    switch (choice) {
    case CommErrorDialog::Choice::Retry:
        ResetLink();
        emit reconnectWanted();
        break;
    case CommErrorDialog::Choice::Setup:
        ResetLink();
        emit portSetupWanted();
        break;
    case CommErrorDialog::Choice::Cancel:
        ResetLink();
        break;
    }
}

void Exchange::ShowCpuOverUse() {
    w_.shell.setMessage(QString());
    CpuOverUseDialog dialog(&w_.window);
    dialog.exec();
}
