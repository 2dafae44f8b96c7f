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
    explicit ArchiveRunner(QObject& window);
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

signals:
    void unavailable(const QString& message);

private:
    QThread thread_;
    ArchiveRecorder* recorder_ = nullptr;
    bool enabled_ = true;
};
