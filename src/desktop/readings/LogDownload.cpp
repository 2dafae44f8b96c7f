#include "desktop/readings/LogDownload.h"

#include "core/Prompts.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/ReplyWords.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/ReadingCommands.h"
#include "desktop/shell/MainWindow.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
constexpr int kStopLeftDuringDownload = 4230; // the place of cmdLoggedData
constexpr int kStopLeft = 3390;
} // namespace

LogDownload::LogDownload(MainWindow& window, ReadingCommands& owner)
    : QObject(&window), w_(window), s_(window.state()), owner_(owner) {
    connect(&w_.runner().session(), &MeterSession::progress, this, &LogDownload::progress);
}

void LogDownload::requestStop() {
    stopRequested_ = true;
    w_.runner().session().requestStop();
}

void LogDownload::DownloadLog() {
    w_.StopVoltageDisplay();
    w_.PromptSaveAndClear(QString());
    const MeterSession::StatusResult status = w_.instrument().QueryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        w_.exchange().ShowCommError();
        return;
    }
    if (!status.usable())
        return;
    if (s_.numLogged == 0) {
        w_.prompts().show(QStringLiteral("No logged readings to display !"),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }

    enterDownloadState();
    stopRequested_ = false;
    running_ = true;
    // Only Stop is enabled meanwhile, and it can be pressed.
    MeterSession::LogResult result = w_.runner().call(
        [](MeterSession& s) { return s.downloadLog(); }, SessionRunner::Input::Allowed);
    running_ = false;
    w_.workspaceModel().setText(result.text);
    if (result.end == LogTransfer::End::LinkFailed) {
        failLink();
        return;
    }
    if (stopRequested_) {
        // Stop came during the download: it ends as Stop ends it, with "Z" to the meter.
        const bool zWritten = result.end == LogTransfer::End::Stopped
                                  ? result.stopSent
                                  : w_.runner().call([](MeterSession& s) { return s.sendStop(); });
        owner_.finishStop(zWritten);
        return;
    }
    // After an unusable reply the window waits for Stop.
    if (result.end == LogTransfer::End::Complete)
        finish();
}

void LogDownload::enterDownloadState() {
    const MainControls& c = w_.controls();
    w_.UncheckDisplayMenus();
    MainWindow::setLeftTwips(c.cmdStopCurrentData, kStopLeftDuringDownload);
    w_.setMessage(QStringLiteral("Retrieving  logged  data ..."));
    w_.markDisplay(WorkspaceModel::Kind::Log);
    c.ProgressBar1->setValue(0);
    c.ProgressBar1->show();
    c.RichTextBox1->clear();
    w_.DisableCommandsForRun(CommandStates::Run::Log);
    w_.workspaceModel().clear();
}

void LogDownload::progress(long long count, long long total) {
    const int p = ReadingSchedule::twentieths(count, total);
    if (running_ && p <= 20)
        w_.controls().ProgressBar1->setValue(p);
}

void LogDownload::finish() {
    const MainControls& c = w_.controls();
    c.ProgressBar1->hide();
    w_.setMessage(QString());
    c.lblHeader->setText(s_.headerText);
    w_.EnableCommandsAfterRun();
    w_.workspace().ApplyDataConversions();
}

void LogDownload::failLink() {
    // The records that did arrive are kept and shown (converted, as Stop shows a partial
    // table) before the link dialog resets the window.
    MainWindow::setLeftTwips(w_.controls().cmdStopCurrentData, kStopLeft);
    w_.EnableCommandsAfterRun();
    w_.workspace().ApplyDataConversions();
    w_.exchange().ShowCommError();
}
