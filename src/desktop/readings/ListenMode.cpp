#include "desktop/readings/ListenMode.h"

#include "core/settings/Clock.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/shell/MainWindow.h"
#include "desktop/workspace/WorkspaceCommands.h"

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
constexpr int kStopLeftWhileListening = 2550; // the place of cmdListen
constexpr int kStopLeft = 3390;
} // namespace

ListenMode::ListenMode(MainWindow& window) : QObject(&window), w_(window), s_(window.state()) {
    MeterSession& session = w_.runner().session();
    connect(&session, &MeterSession::linesReceived, this, &ListenMode::onLines);
    connect(&session, &MeterSession::listenFailed, this, [this] {
        if (listening_)
            fail();
    });
}

void ListenMode::ListenForData() {
    const MainControls& c = w_.controls();
    w_.StopVoltageDisplay();
    w_.PromptSaveAndClear(QStringLiteral("Listen"));
    WorkspaceModel& workspace = w_.workspaceModel();
    const bool continueListening = workspace.kind() == WorkspaceModel::Kind::Listen;
    w_.UncheckDisplayMenus();
    MainWindow::setLeftTwips(c.cmdStopCurrentData, kStopLeftWhileListening);
    w_.DisableCommandsForRun(CommandStates::Run::Listen);
    if (!continueListening) {
        c.RichTextBox1->clear();
        workspace.clear();
    }
    w_.markDisplay(WorkspaceModel::Kind::Listen);
    w_.setMessage(QStringLiteral("Listening  for  data  on  ") + s_.portName +
                  QStringLiteral("  at  ") + QString::number(s_.baudRate) +
                  QStringLiteral("  baud ..."));
    s_.runActive = true;
    workspace.setSaved(false);

    // Listening (and its journal) is on before the session starts, so no line it takes is
    // missed.
    w_.journal().beginRun(QStringLiteral("listen"));
    listening_ = true;
    if (!w_.runner().call([](MeterSession& s) { return s.startListening(); }))
        fail();
}

void ListenMode::onLines(const QStringList& lines) {
    if (!listening_ || lines.isEmpty())
        return;
    s_.dataLine = lines.last();
    w_.workspaceModel().append(lines.join(QString()), w_.clock().wallNow().toMSecsSinceEpoch());
}

void ListenMode::stopListening() {
    if (!listening_)
        return;
    listening_ = false;
    w_.runner().call([](MeterSession& s) { s.stopListening(false); });
}
void ListenMode::afterStop() {
    const MainControls& c = w_.controls();
    if (c.RichTextBox1->document()->isEmpty())
        w_.markDisplay(WorkspaceModel::Kind::None);
    w_.setMessage(QString());
}

void ListenMode::fail() {
    const MainControls& c = w_.controls();
    stopListening();
    s_.runActive = false;
    w_.markDisplay(WorkspaceModel::Kind::None);
    // What arrived stays in the workspace; the commands come back before the link dialog
    // resets the window, so Listen is shown again.
    MainWindow::setLeftTwips(c.cmdStopCurrentData, kStopLeft);
    w_.EnableCommandsAfterRun();
    w_.workspace().ApplyDataConversions();
    w_.exchange().ShowCommError();
}
