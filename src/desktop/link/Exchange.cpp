#include "desktop/link/Exchange.h"

#include "core/settings/AppState.h"
#include "desktop/link/CommErrorDialog.h"
#include "desktop/link/Connection.h"
#include "desktop/link/CpuOverUseDialog.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

Exchange::Exchange(MainWindow& window) : w_(window) {}

bool Exchange::inProgress() const {
    return w_.runner().busy() || commErrorOpen_;
}

void Exchange::ResetLink() {
    // The session tells linkReset() once the port is closed.
    w_.runner().call([](MeterSession& s) { s.resetLink(); });
}

void Exchange::endProgress() {
    w_.setMessage(QString());
    w_.controls().ProgressBar1->hide();
}

void Exchange::linkReset() {
    const MainControls& c = w_.controls();
    AppState& s = w_.state();
    s.modelCode.clear();
    s.firmwareVersion.clear();
    s.serialNumber.clear();
    s.numLogged = 0;
    s.runActive = false;
    // Whatever ran has ended; the workspace keeps what it holds.
    w_.EnableCommandsAfterRun();
    w_.setLink(CommandStates::Link::Unconnected);

    // The labels went blank with the meter the session forgot.
    c.lblHeader->hide();
    w_.setMessage(QString());
    c.ProgressBar1->hide();
    w_.setEnabled(true);
    w_.repaint();

    if (w_.workspaceModel().kind() == WorkspaceModel::Kind::RealTime) {
        // The real-time table stays whole in the workspace; only the view is brought up to date
        // and the newest line put in view.
        const QString& text = w_.workspaceModel().text();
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
        CommErrorDialog dialog(&w_);
        dialog.exec();
        choice = dialog.choice();
    }
    commErrorOpen_ = false;
    w_.runner().call([](MeterSession& s) { s.clearFailure(); });
    switch (choice) {
    case CommErrorDialog::Choice::Retry:
        ResetLink();
        w_.connection().ConnectMeter();
        break;
    case CommErrorDialog::Choice::Setup:
        ResetLink();
        w_.connection().ShowCommsPortDialog();
        break;
    case CommErrorDialog::Choice::Cancel:
        ResetLink();
        break;
    }
}

void Exchange::ShowCpuOverUse() {
    w_.setMessage(QString());
    CpuOverUseDialog dialog(&w_);
    dialog.exec();
}
