/*
 * Connects the Help menu items and the Help button to handlers that each show one window modally
 * over the main window. The help windows and the about boxes are built on the stack and run with
 * exec(), so each one lives only for a single showing; the catalogue is opened through
 * Catalogue::browse. Every handler except the About box for this program stops the voltage display
 * first. The help windows and the first about box read their files from folder_.
 */
#include "desktop/help/HelpCommands.h"

#include "desktop/help/AboutKvoDialog.h"
#include "desktop/help/AboutTelvioDialog.h"
#include "desktop/help/Catalogue.h"
#include "desktop/help/HelpWindow.h"
#include "desktop/help/ProgramFolder.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QAction>
#include <QPushButton>

// folder_ is taken from programFolder() once here; setFolder changes only what later windows read.
HelpCommands::HelpCommands(const MainControls& c, AppState& state, Prompts& prompts,
                           PlatformDialogs& dialogs, ShellRoutines& shell, QWidget* window)
    : QObject(window), s_(state), prompts_(prompts), dialogs_(dialogs), shell_(shell),
      window_(window), folder_(programFolder()) {
    connect(c.mnuHelpGeneral, &QAction::triggered, this, &HelpCommands::mnuHelpGeneral_Click);
    // The Help button and the general help item share one handler.
    connect(c.cmdHelp, &QPushButton::clicked, this, &HelpCommands::mnuHelpGeneral_Click);
    connect(c.mnuK5help, &QAction::triggered, this, &HelpCommands::mnuK5help_Click);
    connect(c.mnuAboutKVO, &QAction::triggered, this, &HelpCommands::mnuAboutKVO_Click);
    connect(c.mnuAboutTelvio, &QAction::triggered, this, &HelpCommands::mnuAboutTelvio_Click);
    connect(c.mnuCatalog, &QAction::triggered, this, &HelpCommands::mnuCatalog_Click);
}

void HelpCommands::mnuHelpGeneral_Click() {
    shell_.StopVoltageDisplay();
    HelpWindow help(HelpKind::General, s_, prompts_, dialogs_, folder_, window_);
    // Both help windows are given the shell's printer to print with.
    help.usePrinter(&shell_.printer());
    help.exec();
}

void HelpCommands::mnuK5help_Click() {
    shell_.StopVoltageDisplay();
    // Same as general help, but it opens HelpKind::Other.
    HelpWindow help(HelpKind::Other, s_, prompts_, dialogs_, folder_, window_);
    help.usePrinter(&shell_.printer());
    help.exec();
}

void HelpCommands::mnuAboutKVO_Click() {
    shell_.StopVoltageDisplay();
    AboutKvoDialog about(s_, prompts_, dialogs_, folder_, window_);
    about.exec();
}

void HelpCommands::mnuAboutTelvio_Click() {
    // The only Help item that leaves a running voltage display alone.
    AboutTelvioDialog about(window_);
    about.exec();
}

void HelpCommands::mnuCatalog_Click() {
    shell_.StopVoltageDisplay();
    // The catalogue gets the dialogs but not the help folder.
    Catalogue::browse(s_, prompts_, dialogs_, window_);
}

#include "moc_HelpCommands.cpp"
