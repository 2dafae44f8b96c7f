#pragma once

#include "core/archive/ArchiveRecorder.h"
#include "desktop/link/ThreadCall.h"

#include <QThread>
#include <functional>
#include <type_traits>

// The window's archive recorder on a thread of its own, so archiving a 10,000-record download
// or walking the audit chain never holds the window. call() waits for a result while the
// window's event loop runs without user input; post() hands work over and returns at once.
// Both run in the order they were made. The recorder's failure message comes back as a signal.
class ArchiveRunner : public QObject {
    Q_OBJECT
public:
    // clock: for the recorder's pauses between tries (the system's when none).
    explicit ArchiveRunner(QObject& window, const Clock* clock = nullptr);
    ~ArchiveRunner() override;

    // The operation's result; `fallback` when it threw (out of memory, say).
    template <class F, class R> R call(F&& operation, R fallback) {
        ThreadCall::run(
            *recorder_,
            [&] {
                try {
                    fallback = operation(*recorder_);
                } catch (const std::exception& e) {
                    qWarning("archive: %s", e.what());
                }
            },
            false);
        return fallback;
    }
    void post(std::function<void(ArchiveRecorder&)> operation);

    // The recorder's operations that return nothing, handed over.
    void blockFetched(const ArchiveMeter& meter, const ArchiveItem& block);
    void runStarted(const ArchiveMeter& meter, const ArchiveItem& heading);
    void runText(const QString& text, qint64 arrivedMs);
    void runEnded(const QDateTime& ended);
    void recordEvent(const ArchiveMeter& meter, const QString& event, const QString& detail);
    void logErased(const ArchiveMeter& meter);

    // The Setup menu's switch, as the window last set it.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Where the archive is; takes effect at the next write.
    void setLocation(const QString& path);
    // The archive server instead of the file (empty: the file), and its password if one was
    // asked for.
    void setServer(const QString& connection);
    void setPassword(const QString& password);
    // The password given in this run of the program; empty when none was.
    const QString& password() const { return password_; }

signals:
    // The recorder's signals, on the window's thread.
    void unavailable(const QString& message);
    void backlog(const QString& line);
    void caughtUp(const QString& message);
    void passwordWanted(const QString& server);

private:
    QThread thread_;
    ArchiveRecorder* recorder_ = nullptr;
    bool enabled_ = true;
    QString password_;
};
