#pragma once

#include <QObject>
#include <optional>
#include <vector>

class Clock;
class QPlainTextEdit;

// When each line of a real-time or listen run reached the workspace, kept beside the workspace
// (the text itself is never changed): one entry per append, holding the number of the line it
// began at and the wall-clock time. The entries go when the workspace is emptied, which every
// operation that starts a new table does first.
class ArrivalTimes : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the workspace view, where WorkspaceLines finds it.
    ArrivalTimes(const Clock& clock, QPlainTextEdit* view);

    // Notes that text is about to be appended to view (nothing when it has no ArrivalTimes).
    static void note(QPlainTextEdit* view);

    // Milliseconds since the epoch at which line `lineNumber` arrived; nullopt when it was not
    // appended as a received line.
    std::optional<qint64> arrivalOf(int lineNumber) const;
    static ArrivalTimes* of(const QPlainTextEdit* view);

private:
    struct Entry {
        int line;
        qint64 msecs;
    };
    const Clock& clock_;
    QPlainTextEdit* view_;
    std::vector<Entry> entries_;
};
