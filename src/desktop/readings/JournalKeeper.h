#pragma once

#include "core/journal/RunJournal.h"

#include <QLockFile>
#include <QObject>
#include <memory>
#include <vector>

class Clock;
class Prompts;
class QLabel;
class ShellRoutines;
class WorkspaceModel;
struct AppState;
namespace JournalFolder {
struct Entry;
}

// Keeps the lines of real-time and listen runs in journal files until the user saves them or
// declines to, and offers a journal nobody saved or declined at the next start. This instance
// holds a lock on every journal whose lines are in its workspace, so no other instance offers
// them.
class JournalKeeper : public QObject {
    Q_OBJECT
public:
    // header: the column header label a restored real-time table shows again.
    JournalKeeper(AppState& state, WorkspaceModel& workspace, Prompts& prompts, const Clock& clock,
                  QLabel* header, ShellRoutines& shell);
    ~JournalKeeper() override;

    // A run starts: its lines go to a new journal. kind is "real-time" or "listen".
    void beginRun(const QString& kind, const QString& header = QString());
    // Text the run adds to the workspace, given before the workspace shows it.
    void lineAdded(const QString& text);
    // The run ended: the journal is closed, and removed when the run added nothing.
    void endRun();
    // The workspace was saved: its journals have done their work.
    void workspaceSaved();
    // The user chose not to save: the journals stay on disk, marked, and are not offered again.
    void workspaceDeclined();
    // At start-up: asks about every journal nobody saved or declined.
    void offerRecovery();

    // Where the journals are kept; the user's application data folder unless a test says else.
    QString folder() const;
    void setFolder(const QString& folder) { folder_ = folder; }

private:
    struct Owned {
        QString path;
        std::unique_ptr<QLockFile> lock;
    };
    bool claim(const QString& path);
    void restore(const JournalFolder::Entry& entry);
    void warn(const QString& why);

    AppState& s_;
    WorkspaceModel& workspace_;
    Prompts& prompts_;
    const Clock& clock_;
    QLabel* header_;
    ShellRoutines& shell_;
    RunJournal journal_;
    std::vector<Owned> owned_;
    QString folder_;
    bool warned_ = false;
};
