/*
 * Listen runs. ListenForData readies the window, opens the journal and the archive heading, sets
 * listening_ and only then asks the session to start listening. The session's linesReceived signal
 * feeds onLines, which appends each batch with its arrival time. Stop, handled by ReadingCommands,
 * calls stopListening and then afterStop. A listenFailed signal or a failed start goes through
 * fail, which ends the run and shows the link dialog. listening_ is the one gate: lines or
 * failures that come while it is false are ignored.
 */
#include "desktop/readings/ListenMode.h"

#include "core/settings/Clock.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/shell/Twips.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kStopLeftWhileListening = 2550; // the place of cmdListen
// Where fail puts Stop back; ReadingCommands::finishStop uses the same 3390.
constexpr int kStopLeft = 3390;
} // namespace

// The window is the QObject parent, so this handler lives as long as the window. Both signal
// connections are made once, here; a listenFailed after Stop finds listening_ false and shows no
// second link dialog.
ListenMode::ListenMode(const MeterServices& services, Exchange& exchange)
    : QObject(&services.window), w_(services), exchange_(exchange), s_(services.state) {
    MeterSession& session = w_.runner.session();
    connect(&session, &MeterSession::linesReceived, this, &ListenMode::onLines);
    connect(&session, &MeterSession::listenFailed, this, [this] {
        if (listening_)
            fail();
    });
}

void ListenMode::ListenForData() {
    const MainControls& c = w_.controls;
    w_.shell.StopVoltageDisplay();
    w_.shell.PromptSaveAndClear(QStringLiteral("Listen"));
    WorkspaceModel& workspace = w_.workspace;
    // The kind is read after the save prompt. A workspace still holding a listen run keeps its
    // text and view, and new lines go on after them; any other kind is cleared below.
    const bool continueListening = workspace.kind() == WorkspaceModel::Kind::Listen;
    w_.shell.UncheckDisplayMenus();
    setLeftTwips(c.cmdStopCurrentData, kStopLeftWhileListening);
    w_.shell.DisableCommandsForRun(CommandStates::Run::Listen);
    if (!continueListening) {
        c.RichTextBox1->clear();
        workspace.clear();
    }
    w_.shell.markDisplay(WorkspaceModel::Kind::Listen);
    w_.shell.setMessage(QStringLiteral("Listening  for  data  on  ") + s_.portName +
                        QStringLiteral("  at  ") + QString::number(s_.baudRate) +
                        QStringLiteral("  baud ..."));
    s_.runActive = true;
    workspace.setSaved(false);

    // Listening (and its journal) is on before the session starts, so no line it takes is
    // missed.
    w_.journal.beginRun(QStringLiteral("listen"));
    w_.archive.runStarted(
        ArchiveRecorder::meterOf(s_),
        ArchiveItem::heading(ArchiveKind::kListen, s_.portName, QString(), w_.clock.wallNow()));
    // Set before the start call, so lines delivered during the start pass the check in onLines. If
    // the start fails, fail sees listening_ true and stopListening really stops the session.
    listening_ = true;
    if (!w_.runner.call([](MeterSession& s) { return s.startListening(); }))
        fail();
}

void ListenMode::onLines(const QStringList& lines) {
    // An empty batch changes nothing. dataLine keeps only the batch's last line, while the
    // workspace gets all of them joined with nothing between, so each line keeps the ending it
    // arrived with.
    if (!listening_ || lines.isEmpty())
        return;
    s_.dataLine = lines.last();
    w_.workspace.append(lines.join(QString()), w_.clock.wallNow().toMSecsSinceEpoch());
}

// A second call does nothing, so Stop after fail, or fail after Stop, stops the session only once.
void ListenMode::stopListening() {
    if (!listening_)
        return;
    listening_ = false;
    w_.runner.call([](MeterSession& s) { s.stopListening(false); });
}
// Called by ReadingCommands::finishStop only when listening was on at the moment Stop was pressed.
void ListenMode::afterStop() {
    const MainControls& c = w_.controls;
    if (c.RichTextBox1->document()->isEmpty())
        w_.shell.markDisplay(WorkspaceModel::Kind::None);
    w_.shell.setMessage(QString());
}

void ListenMode::fail() {
    const MainControls& c = w_.controls;
    // stopListening comes first: listening_ is false before the link dialog opens, so a further
    // listenFailed is ignored.
    stopListening();
    s_.runActive = false;
    w_.shell.markDisplay(WorkspaceModel::Kind::None);
    // What arrived stays in the workspace; the commands come back before the link dialog
    // resets the window, so Listen is shown again.
    setLeftTwips(c.cmdStopCurrentData, kStopLeft);
    w_.shell.EnableCommandsAfterRun();
    w_.shell.ApplyDataConversions();
    exchange_.ShowCommError();
}
