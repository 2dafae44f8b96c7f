#pragma once

#include <QObject>
#include <QString>

class PlatformDialogs;
class Prompts;
class QWidget;
class ShellRoutines;
struct AppState;
struct MainControls;

// The Help menu and the Help button: the two help windows, the two about boxes and the
// catalogue. Each window is created for one showing, modal over the main window.
class HelpCommands : public QObject {
    Q_OBJECT
public:
    HelpCommands(const MainControls& controls, AppState& state, Prompts& prompts,
                 PlatformDialogs& dialogs, ShellRoutines& shell, QWidget* window);

    // The folder the help files and the splash picture are read from; the program's own folder
    // unless set otherwise.
    const QString& folder() const { return folder_; }
    void setFolder(const QString& folder) { folder_ = folder; }

    void mnuHelpGeneral_Click();
    void mnuK5help_Click();
    void mnuAboutKVO_Click();
    void mnuAboutTelvio_Click();
    void mnuCatalog_Click();

private:
    AppState& s_;
    Prompts& prompts_;
    PlatformDialogs& dialogs_;
    ShellRoutines& shell_;
    QWidget* window_;
    QString folder_;
};
