#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

class Clock;
class WorkspaceModel;
struct AppState;

// One plotted point: a quantity (named by its unit), a time and a value.
struct ChartPoint {
    QString unit;
    qint64 msecs = 0;
    double value = 0;
};

// Follows the workspace for the chart: lines appended at the end are read once, as they come;
// any other change (Stop's conversions, Clear, Open, a new download) reads the whole workspace
// again. Changes are gathered and handled at most once per 50 ms, so a burst of lines costs the
// chart one pass, never one per line; while lines pour in (a listen burst) at most once per
// 250 ms, so the chart's drawing leaves the processor to the lines themselves. A line's time is its
// arrival during a real-time or listen run, else its own date and time; a line with neither is not
// plotted.
class ChartFeed : public QObject {
    Q_OBJECT
public:
    // state: the column header percent meters' lines are read with.
    ChartFeed(const WorkspaceModel& workspace, const AppState& state, const Clock& clock,
              QObject* parent = nullptr);

    // A paused feed only notes that it must read everything again when it resumes.
    void setActive(bool active);
    // Handles what has changed now instead of at the next tick.
    void flush();

    static constexpr int kTickMs = 50;
    static constexpr int kBurstTickMs = 250;
    static constexpr int kBurstLines = 20; // lines in one tick that make a burst

signals:
    void restarted();                                  // forget every point
    void pointsAdded(const QList<ChartPoint>& points); // in line order

private:
    // whole: the text was replaced, not added to.
    void changed(bool whole);
    void readLines(bool whole);

    const WorkspaceModel& workspace_;
    const AppState& state_;
    const Clock& clock_;
    QTimer tick_;
    bool active_ = false;
    bool whole_ = true; // the next pass reads the whole workspace
    int nextLine_ = 0;  // first line not read yet
};
