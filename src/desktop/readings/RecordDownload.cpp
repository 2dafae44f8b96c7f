/*
 * Downloads a GLP or max/min record block from the meter and shows it in the workspace view. Both
 * public entry points go into download, which stops the voltage display, offers to save unsaved
 * run data, checks the meter status and then fetches the block through the session runner. Any
 * text received goes to the archive before the outcome is looked at, so a partial block is
 * archived too. showBlock and showLinkError finish the two visible outcomes, and the max/min path
 * clears the status line in cases where GLP leaves it.
 */
#include "desktop/readings/RecordDownload.h"

#include "core/settings/Clock.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

RecordDownload::RecordDownload(const MeterServices& services, Exchange& exchange,
                               InstrumentCommands& instrument)
    : w_(services), exchange_(exchange), instrument_(instrument), s_(services.state) {}

void RecordDownload::DisplayGLP() {
    download(Kind::Glp);
}

void RecordDownload::DisplayMaxMin() {
    download(Kind::MaxMin);
}

void RecordDownload::showLinkError(Kind kind) {
    if (kind == Kind::MaxMin)
        w_.shell.setMessage(QString());
    exchange_.ShowCommError();
}

void RecordDownload::download(Kind kind) {
    const MainControls& c = w_.controls;
    const bool glp = kind == Kind::Glp;
    w_.shell.StopVoltageDisplay();
    w_.shell.PromptSaveAndClear(QString());
    // Only a link failure is reported here; any other unusable status ends the download without a
    // message from this method.
    const MeterSession::StatusResult status = instrument_.QueryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        showLinkError(kind);
        return;
    }
    if (!status.usable())
        return;

    // GLP empties the view and the workspace before fetching, while max/min leaves both alone
    // until showBlock replaces the view's text.
    if (glp) {
        c.RichTextBox1->clear();
        c.RichTextBox1->repaint();
        w_.workspace.clear();
        w_.shell.setMessage(QStringLiteral("Retrieving  GLP  information ..."));
    } else {
        c.lblMessage->setText(QStringLiteral("Retrieving  Max/Min  data ..."));
        w_.window.repaint();
    }

    const auto transferKind = glp ? RecordTransfer::Kind::Glp : RecordTransfer::Kind::MaxMin;
    // The start time is taken before the transfer, so the archived block carries the moment the
    // request began, not when it finished.
    const QDateTime started = w_.clock.wallNow();
    const RecordTransfer::Result result =
        w_.runner.call([transferKind](MeterSession& s) { return s.fetchRecords(transferKind); })
            .records;
    if (!result.text.isEmpty())
        w_.archive.blockFetched(ArchiveRecorder::meterOf(s_),
                                ArchiveItem::block(glp ? ArchiveKind::kGlp : ArchiveKind::kMaxMin,
                                                   s_.portName, QString(), result.text, started));
    switch (result.end) {
    case RecordTransfer::End::Complete:
        w_.workspace.setText(result.text);
        showBlock(kind);
        return;
    // Nothing more is shown on a reply failure; only max/min clears its status line, so GLP keeps
    // its retrieving message.
    case RecordTransfer::End::ReplyFailed:
        if (!glp)
            w_.shell.setMessage(QString());
        return;
    case RecordTransfer::End::LinkFailed:
        // The lines that came before the link failed are shown and can be saved.
        if (!result.text.isEmpty()) {
            w_.workspace.setText(result.text);
            showBlock(kind);
        }
        showLinkError(kind);
        return;
    }
}

void RecordDownload::showBlock(Kind kind) {
    const MainControls& c = w_.controls;
    if (kind == Kind::Glp) {
        w_.shell.UncheckDisplayMenus();
        // The view is reset only when its text differs from the workspace, so text that already
        // matches is left untouched.
        if (c.RichTextBox1->toPlainText() != w_.workspace.text())
            c.RichTextBox1->setPlainText(w_.workspace.text());
        w_.shell.markDisplay(WorkspaceModel::Kind::Glp);
    } else {
        c.RichTextBox1->setPlainText(w_.workspace.text());
        w_.shell.UncheckDisplayMenus();
        w_.shell.markDisplay(WorkspaceModel::Kind::MaxMin);
    }
    w_.shell.setMessage(QString());
}
