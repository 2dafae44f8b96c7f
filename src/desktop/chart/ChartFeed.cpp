/*
 * Turns workspace lines into chart points, with changes batched by the single-shot tick_. appended
 * schedules a pass that reads only new lines, and reset sets whole_ so the next pass starts over.
 * flush stops the timer, emits restarted for a whole pass, and then calls readLines from
 * nextLine_. Nothing is read while the feed is inactive.
 */
#include "desktop/chart/ChartFeed.h"

#include "core/readings/ReadingValues.h"
#include "core/settings/AppState.h"
#include "core/settings/Clock.h"
#include "core/workspace/WorkspaceModel.h"

ChartFeed::ChartFeed(const WorkspaceModel& workspace, const AppState& state, const Clock& clock,
                     QObject* parent)
    : QObject(parent), workspace_(workspace), state_(state), clock_(clock) {
    tick_.setSingleShot(true);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &ChartFeed::flush);
    connect(&workspace, &WorkspaceModel::appended, this, [this] { changed(false); });
    connect(&workspace, &WorkspaceModel::reset, this, [this] { changed(true); });
}

void ChartFeed::setActive(bool active) {
    active_ = active;
    if (!active) {
        tick_.stop();
        // A paused feed misses changes, so it is marked to reread everything when it is resumed.
        whole_ = true;
        return;
    }
    flush();
}

void ChartFeed::changed(bool whole) {
    if (whole)
        whole_ = true;
    // A running timer is left alone: the first change of a burst fixes when the pass runs, and
    // later changes never delay it.
    if (active_ && !tick_.isActive())
        tick_.start();
}

void ChartFeed::flush() {
    tick_.stop();
    if (!active_)
        return;
    const bool whole = whole_;
    whole_ = false;
    if (whole) {
        nextLine_ = 0;
        emit restarted();
    }
    readLines(whole);
}

void ChartFeed::readLines(bool whole) {
    using Kind = WorkspaceModel::Kind;
    const WorkspaceModel& workspace = workspace_;
    // Arrival times belong to the lines of a real-time or listen run only.
    const bool live = workspace.kind() == Kind::RealTime || workspace.kind() == Kind::Listen;
    const QString header = state_.headerText;
    const QDate today = clock_.wallNow().date();

    QList<ChartPoint> points;
    // The last line may still be growing; it is read only when the whole text is and it holds
    // something (after a line break it is empty, and the next append begins there).
    const int count = workspace.lineCount();
    int line = nextLine_;
    for (; line < count; ++line) {
        const QString text = workspace.line(line);
        // The loop stops at the last line unless this is a whole pass and the line is non-empty.
        // nextLine_ then stays on that line, so the next pass reads it again.
        if (line == count - 1 && !(whole && !text.isEmpty()))
            break;
        if (text.isEmpty())
            continue;
        ReadingLine reading = ReadingValues::parse(text, header, today);
        reading.values.removeIf([](const ReadingValue& v) { return !v.isNumber(); });
        if (reading.values.isEmpty())
            continue;
        std::optional<qint64> ms = live ? workspace.arrivalOf(line) : std::nullopt;
        if (!ms && reading.time)
            ms = reading.time->toMSecsSinceEpoch();
        if (!ms)
            continue;
        for (const ReadingValue& v : reading.values)
            points.append({v.unit, *ms, v.value});
    }
    // If more than 20 lines were read in an incremental pass (for example, 30), the next wait is
    // 250 ms; otherwise it is 50 ms.
    tick_.setInterval(!whole && line - nextLine_ > kBurstLines ? kBurstTickMs : kTickMs);
    nextLine_ = line;
    // A whole pass always emits, even with no points, so the chart hears back after restarted.
    if (!points.isEmpty() || whole)
        emit pointsAdded(points);
}
