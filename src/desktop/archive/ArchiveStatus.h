#pragma once

#include <QObject>
#include <QTimer>

class ArchiveRunner;
class PlatformDialogs;
class QLabel;
class QMainWindow;

// What the archive tells the window while it works: a line in the status bar while items wait
// ("Archive server unreachable: 37 items waiting"), what it says when they are archived after
// all, and the server's password, asked once per run of the program when no password file
// gives it. The status bar shows only while there is something to say.
class ArchiveStatus : public QObject {
    Q_OBJECT
public:
    ArchiveStatus(ArchiveRunner& archive, QMainWindow& window, PlatformDialogs& dialogs);

private:
    void show(const QString& line);
    void askPassword(const QString& server);

    ArchiveRunner& archive_;
    QMainWindow& window_;
    PlatformDialogs& dialogs_;
    QLabel* lblArchiveStatus_ = nullptr;
    QTimer quiet_; // a message that all is archived goes after a while
    bool backlog_ = false;
    bool asked_ = false;
};
