/*
 * Queries the meter's status and lays out the main window to suit the kind of reply. QueryStatus
 * hands the identity to the shell, then picks one Display routine by reply format. Each routine
 * places the header label and the workspace in twips and runs the capability routines that set the
 * link state and move the Help and control buttons. The K5 and percent forms also clear a
 * detection message and warn of a low battery. An error reply resets the display instead.
 */
#include "desktop/instrument/InstrumentCommands.h"

#include "core/Prompts.h"
#include "core/instrument/ModelTable.h"
#include "core/instrument/StatusReply.h"
#include "desktop/instrument/IdentityView.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"
#include "desktop/shell/Twips.h"
#include "desktop/workspace/WindowLayout.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {
// finishDisplay clears the message only when it starts with this text.
const QString kDetectedPrefix = QStringLiteral("Device  detected");
} // namespace

InstrumentCommands::InstrumentCommands(const MeterServices& services)
    : QObject(&services.window), w_(services), s_(services.state) {}

MeterSession::StatusResult InstrumentCommands::QueryStatus() {
    const MeterSession::StatusResult status =
        w_.runner.call([](MeterSession& s) { return s.queryStatus(); });
    w_.shell.applyIdentity(status.identity);
    // With no reply only the identity is applied; an Unusable reply likewise leaves the layout
    // alone.
    if (!status.reply)
        return status;
    const MainControls& c = w_.controls;
    switch (status.reply->format) {
    case StatusReply::Format::Unusable:
        break;
    case StatusReply::Format::Error:
        ResetStatusDisplay();
        break;
    case StatusReply::Format::Percent:
        c.lblHeader->show();
        DisplayPercentStatus();
        break;
    case StatusReply::Format::K5:
        c.lblHeader->hide();
        DisplayK5Status();
        break;
    case StatusReply::Format::Plain:
        c.lblHeader->hide();
        DisplayPlainStatus();
        break;
    }
    return status;
}

// The plain form arranges no control buttons and clears any message.
void InstrumentCommands::DisplayPlainStatus() {
    const MainControls& c = w_.controls;
    setTopTwips(c.lblHeader, 1210);
    placeWorkspace(1080, 2510);
    w_.shell.setMessage(QString());
    runCapabilityRoutines(false);
    w_.window.repaint();
}

void InstrumentCommands::DisplayK5Status() {
    const MainControls& c = w_.controls;
    setTopTwips(c.lblHeader, 2230);
    runCapabilityRoutines(true);
    placeWorkspace(2100, 3530);
    finishDisplay();
    warnIfBatteryLow();
}

void InstrumentCommands::DisplayPercentStatus() {
    const MainControls& c = w_.controls;
    runCapabilityRoutines(true);
    // Any stirrer, logging or K5 control needs a row of buttons, so the header and the workspace
    // move lower. Both percent layouts keep 340 twips more margin than the other forms.
    if (s_.isK5Family || s_.canStir || s_.canAutoLog) {
        setTopTwips(c.lblHeader, 2230);
        placeWorkspace(2440, 3530 + 340);
    } else {
        setTopTwips(c.lblHeader, 1210);
        placeWorkspace(1420, 2510 + 340);
    }
    WindowLayout::placeBelowHeader(c);
    finishDisplay();
    warnIfBatteryLow();
}

void InstrumentCommands::ResetStatusDisplay() {
    const MainControls& c = w_.controls;
    w_.identity.clear();
    // 7590 is the same Help position that PlaceHelpButton uses for meters with max/min or GLP.
    setLeftTwips(c.cmdHelp, 7590);
    setTopTwips(c.lblHeader, 1210);
    w_.shell.setLink(CommandStates::Link::StatusError);
}

// Help sits at 7590 when the meter has max/min or GLP. Without both, it moves to 6750 if there is
// a log and to 5070 if there is none.
void InstrumentCommands::PlaceHelpButton() {
    const MainControls& c = w_.controls;
    int left = 7590;
    if (!s_.hasMaxMin && !s_.hasGLP)
        left = s_.hasLog ? 6750 : 5070;
    setLeftTwips(c.cmdHelp, left);
}

void InstrumentCommands::ArrangeControlButtons() {
    const MainControls& c = w_.controls;
    // Auto-logging buttons take the first slots, so the stirrer pair shifts right.
    const int first = s_.canAutoLog ? 2550 : 30;
    const int second = s_.canAutoLog ? 3390 : 870;
    if (s_.canStir) {
        setLeftTwips(c.cmdStartStirring, first);
        setLeftTwips(c.cmdStopStirring, second);
    }
    if (!s_.isK5Family)
        return;
    // The power pair sits 2520 twips right of the stirrer pair when there is one. With
    // auto-logging and a stirrer that puts them at 5070 and 5910.
    if (s_.canStir) {
        setLeftTwips(c.cmdK5On, first + 2520);
        setLeftTwips(c.cmdK5Off, second + 2520);
    } else {
        setLeftTwips(c.cmdK5On, first);
        setLeftTwips(c.cmdK5Off, second);
    }
}

void InstrumentCommands::runCapabilityRoutines(bool arrangeControls) {
    // Which commands the meter offers follows from its identity (CommandStates); here they are
    // put in their places.
    w_.shell.setLink(CommandStates::Link::Connected);
    PlaceHelpButton();
    if (arrangeControls)
        ArrangeControlButtons();
}

// Workspace height is the window frame height less marginTwips, floored at 0; its x and width are
// kept. A 7000-twip frame with a 3530 margin leaves 3470 twips.
void InstrumentCommands::placeWorkspace(int topTwips, int marginTwips) {
    QPlainTextEdit* workspace = w_.controls.RichTextBox1;
    const int windowTwips = pixelsToTwips(w_.window.frameGeometry().height());
    const int height = std::max(0, twipsToPixels(windowTwips - marginTwips));
    workspace->setGeometry(workspace->x(), twipsToPixels(topTwips), workspace->width(), height);
}

void InstrumentCommands::finishDisplay() {
    const MainControls& c = w_.controls;
    if (c.lblMessage->text().startsWith(kDetectedPrefix))
        w_.shell.setMessage(QString());
    w_.window.repaint();
}

// Any 'B' or 'b' in the capability text counts as a low battery.
void InstrumentCommands::warnIfBatteryLow() {
    // Shown only once the display is complete, so the user sees which meter it is about.
    if (s_.capabilityText.contains(u'B', Qt::CaseInsensitive))
        w_.prompts.show(QStringLiteral("The  meter  battery  is  low !"), Prompts::Icon::Critical,
                        Prompts::Buttons::Ok);
}
