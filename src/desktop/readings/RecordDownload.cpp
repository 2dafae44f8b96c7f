#include "desktop/readings/RecordDownload.h"

#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainWindow.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

RecordDownload::RecordDownload(MainWindow& window) : w_(window), s_(window.state()) {}

void RecordDownload::DisplayGLP() {
    download(Kind::Glp);
}

void RecordDownload::DisplayMaxMin() {
    download(Kind::MaxMin);
}

void RecordDownload::showLinkError(Kind kind) {
    if (kind == Kind::MaxMin)
        w_.setMessage(QString());
    w_.exchange().ShowCommError();
}

void RecordDownload::download(Kind kind) {
    const MainControls& c = w_.controls();
    const bool glp = kind == Kind::Glp;
    w_.StopVoltageDisplay();
    w_.PromptSaveAndClear(QString());
    const MeterSession::StatusResult status = w_.instrument().QueryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        showLinkError(kind);
        return;
    }
    if (!status.usable())
        return;

    if (glp) {
        c.RichTextBox1->clear();
        c.RichTextBox1->repaint();
        w_.workspaceModel().clear();
        w_.setMessage(QStringLiteral("Retrieving  GLP  information ..."));
    } else {
        c.lblMessage->setText(QStringLiteral("Retrieving  Max/Min  data ..."));
        w_.repaint();
    }

    const auto transferKind = glp ? RecordTransfer::Kind::Glp : RecordTransfer::Kind::MaxMin;
    const RecordTransfer::Result result =
        w_.runner()
            .call([transferKind](MeterSession& s) { return s.fetchRecords(transferKind); })
            .records;
    switch (result.end) {
    case RecordTransfer::End::Complete:
        w_.workspaceModel().setText(result.text);
        showBlock(kind);
        return;
    case RecordTransfer::End::ReplyFailed:
        if (!glp)
            w_.setMessage(QString());
        return;
    case RecordTransfer::End::LinkFailed:
        // The lines that came before the link failed are shown and can be saved.
        if (!result.text.isEmpty()) {
            w_.workspaceModel().setText(result.text);
            showBlock(kind);
        }
        showLinkError(kind);
        return;
    }
}

void RecordDownload::showBlock(Kind kind) {
    const MainControls& c = w_.controls();
    if (kind == Kind::Glp) {
        w_.UncheckDisplayMenus();
        if (c.RichTextBox1->toPlainText() != w_.workspaceModel().text())
            c.RichTextBox1->setPlainText(w_.workspaceModel().text());
        w_.markDisplay(WorkspaceModel::Kind::Glp);
    } else {
        c.RichTextBox1->setPlainText(w_.workspaceModel().text());
        w_.UncheckDisplayMenus();
        w_.markDisplay(WorkspaceModel::Kind::MaxMin);
    }
    w_.setMessage(QString());
}
