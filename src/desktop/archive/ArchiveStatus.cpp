/*
 * Shows what the archive reports in the window's status bar, and asks for the archive server's
 * password when the archive wants it. The backlog and caughtUp signals both end in show(), which
 * sets the label and hides the status bar whenever the line is empty. The quiet_ timer keeps a
 * caught-up message up for 15 s and then clears it, unless a backlog has come back meanwhile. The
 * asked_ flag limits the password dialog to one per object.
 */
#include "desktop/archive/ArchiveStatus.h"

#include "desktop/archive/ArchiveRunner.h"
#include "desktop/shell/PlatformDialogs.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace {
constexpr int kCaughtUpShownMs = 15000;
}

ArchiveStatus::ArchiveStatus(ArchiveRunner& archive, QMainWindow& window, PlatformDialogs& dialogs)
    : QObject(&window), archive_(archive), window_(window), dialogs_(dialogs) {
    lblArchiveStatus_ = new QLabel(&window);
    lblArchiveStatus_->setObjectName(QStringLiteral("lblArchiveStatus"));
    window.statusBar()->addWidget(lblArchiveStatus_, 1);
    window.statusBar()->setSizeGripEnabled(false);
    window.statusBar()->hide();
    quiet_.setSingleShot(true);
    connect(&quiet_, &QTimer::timeout, this, [this] {
        if (!backlog_)
            show(QString());
    });
    connect(&archive, &ArchiveRunner::backlog, this, [this](const QString& line) {
        backlog_ = !line.isEmpty();
        // A non-empty backlog line always replaces the caught-up message. An empty one while
        // quiet_ runs is dropped: for example, caughtUp at 0 s and an empty backlog at 5 s keep
        // the message until the timer clears it at 15 s.
        if (backlog_ || !quiet_.isActive())
            show(line);
    });
    connect(&archive, &ArchiveRunner::caughtUp, this, [this](const QString& message) {
        show(message);
        quiet_.start(kCaughtUpShownMs);
    });
    connect(&archive, &ArchiveRunner::passwordWanted, this, &ArchiveStatus::askPassword);
}

void ArchiveStatus::show(const QString& line) {
    lblArchiveStatus_->setText(line);
    window_.statusBar()->setVisible(!line.isEmpty());
}

void ArchiveStatus::askPassword(const QString& server) {
    // Once per run: a wrong password is reported by the server, not asked for again and again.
    if (asked_)
        return;
    // Set before the dialog opens, so a cancelled dialog also counts as the one ask. Cancelling
    // leaves the archive without a password.
    asked_ = true;
    if (const auto password = dialogs_.askPassword(
            &window_, QStringLiteral("Password for the archive server %1:").arg(server)))
        archive_.setPassword(*password);
}
