/*
 * DownloadLog runs the whole download as one session call. It first checks the meter's status and
 * logged count, puts the window into download state, and calls downloadLog with input allowed, so
 * a Stop click is handled by requestStop while the call runs. When the call returns, the text goes
 * to the workspace and the archive, and the run ends one of four ways: link failure, Stop, an
 * unusable reply, or completion. running_ marks the time inside the call; progress moves the bar
 * only then.
 */
#include "desktop/readings/LogDownload.h"

#include "core/Prompts.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/ReplyWords.h"
#include "core/settings/Clock.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/ReadingCommands.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/shell/Twips.h"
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

LogDownload::LogDownload(const MeterServices& services, Exchange& exchange,
                         InstrumentCommands& instrument, ReadingCommands& owner)
    : QObject(&services.window), w_(services), exchange_(exchange), instrument_(instrument),
      s_(services.state), owner_(owner) {
    // Connected once; progress signals outside a download are dropped by the running_ check.
    connect(&w_.runner.session(), &MeterSession::progress, this, &LogDownload::progress);
}

// The flag is read after the download call returns, so Stop is finished as Stop even when the
// transfer ended for another reason.
void LogDownload::requestStop() {
    stopRequested_ = true;
    w_.runner.session().requestStop();
}

void LogDownload::DownloadLog() {
    w_.shell.StopVoltageDisplay();
    w_.shell.PromptSaveAndClear(QString());
    // A link failure shows the link dialog. Any other unusable status ends the command here, and
    // numLogged is read only after this query.
    const MeterSession::StatusResult status = instrument_.QueryStatus();
    if (status.error == MeterSession::Error::LinkFailed) {
        exchange_.ShowCommError();
        return;
    }
    if (!status.usable())
        return;
    if (s_.numLogged == 0) {
        w_.prompts.show(QStringLiteral("No logged readings to display !"),
                        Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        return;
    }

    enterDownloadState();
    // Cleared before each download, so a Stop from an earlier download does not end this one.
    stopRequested_ = false;
    running_ = true;
    const QDateTime started = w_.clock.wallNow();
    // Only Stop is enabled meanwhile, and it can be pressed.
    MeterSession::LogResult result = w_.runner.call([](MeterSession& s) { return s.downloadLog(); },
                                                    SessionRunner::Input::Allowed);
    // Cleared at once: from here a Stop click takes the normal Stop path in ReadingCommands, and
    // late progress signals no longer move the bar.
    running_ = false;
    w_.workspace.setText(result.text);
    // Whatever arrived is archived, a download cut short too: its records are the log's first.
    const ArchiveMeter meter = ArchiveRecorder::meterOf(s_);
    const ArchiveItem item =
        ArchiveItem::block(ArchiveKind::kLog, s_.portName, s_.headerText, result.text, started);
    const auto news =
        w_.archive.call([&](ArchiveRecorder& r) { return r.logDownloaded(meter, item); },
                        ArchiveRecorder::LogNews{});
    if (result.end == LogTransfer::End::LinkFailed) {
        failLink();
        return;
    }
    if (stopRequested_) {
        // Stop came during the download: it ends as Stop ends it, with "Z" to the meter.
        const bool zWritten = result.end == LogTransfer::End::Stopped
                                  ? result.stopSent
                                  : w_.runner.call([](MeterSession& s) { return s.sendStop(); });
        owner_.finishStop(zWritten);
        return;
    }
    // After an unusable reply the window waits for Stop.
    if (result.end != LogTransfer::End::Complete)
        return;
    finish();
    // Set after finish, because finish clears the message. For example, 120 records of which 15
    // were new reads "Logged data: 120 records, 15 new".
    if (news.archived)
        w_.shell.setMessage(
            QStringLiteral("Logged data: %1 records, %2 new").arg(news.total).arg(news.fresh));
}

void LogDownload::enterDownloadState() {
    const MainControls& c = w_.controls;
    w_.shell.UncheckDisplayMenus();
    setLeftTwips(c.cmdStopCurrentData, kStopLeftDuringDownload);
    w_.shell.setMessage(QStringLiteral("Retrieving  logged  data ..."));
    w_.shell.markDisplay(WorkspaceModel::Kind::Log);
    c.ProgressBar1->setValue(0);
    c.ProgressBar1->show();
    c.RichTextBox1->clear();
    w_.shell.DisableCommandsForRun(CommandStates::Run::Log);
    w_.workspace.clear();
}

// A value above 20 is skipped rather than set, so the bar never goes past twenty twentieths.
void LogDownload::progress(long long count, long long total) {
    const int p = ReadingSchedule::twentieths(count, total);
    if (running_ && p <= 20)
        w_.controls.ProgressBar1->setValue(p);
}

// The header label goes back to headerText; nothing else in this file restores it after a
// download.
void LogDownload::finish() {
    const MainControls& c = w_.controls;
    c.ProgressBar1->hide();
    w_.shell.setMessage(QString());
    c.lblHeader->setText(s_.headerText);
    w_.shell.EnableCommandsAfterRun();
    w_.shell.ApplyDataConversions();
}

void LogDownload::failLink() {
    // The records that did arrive are kept and shown (converted, as Stop shows a partial
    // table) before the link dialog resets the window.
    setLeftTwips(w_.controls.cmdStopCurrentData, kStopLeft);
    // finish is not called here: the status message stays until the link dialog resets the window.
    w_.shell.EnableCommandsAfterRun();
    w_.shell.ApplyDataConversions();
    exchange_.ShowCommError();
}
