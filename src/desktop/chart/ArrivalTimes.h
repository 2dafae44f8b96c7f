#pragma once

#include <QObject>
#include <limits>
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

    // Notes that text is about to be appended to view (nothing when it has no ArrivalTimes):
    // received during a run, or put back from elsewhere (a journal), whose lines have no
    // arrival time of their own.
    static void note(QPlainTextEdit* view, bool received);

    // Milliseconds since the epoch at which line `lineNumber` arrived; nullopt when it was not
    // appended as a received line.
    std::optional<qint64> arrivalOf(int lineNumber) const;
    static ArrivalTimes* of(const QPlainTextEdit* view);

private:
    struct Entry {
        int line;
        qint64 msecs; // kUnknown for lines that were not received
    };
    static constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();
    const Clock& clock_;
    QPlainTextEdit* view_;
    std::vector<Entry> entries_;
};
