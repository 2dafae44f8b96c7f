/*
 * Records when text reached a workspace view, as a sorted list of entries. Each entry holds the
 * line an append began at and the wall-clock milliseconds of that append, or kUnknown. note() must
 * be called before each append. arrivalOf() finds the entry covering a line with a binary search.
 * Entries are dropped when the document becomes empty.
 */
#include "desktop/chart/ArrivalTimes.h"

#include "core/settings/Clock.h"

#include <QPlainTextEdit>
#include <algorithm>

ArrivalTimes::ArrivalTimes(const Clock& clock, QPlainTextEdit* view)
    : QObject(view), clock_(clock), view_(view) {
    setObjectName(QStringLiteral("arrivalTimes"));
    connect(view, &QPlainTextEdit::textChanged, this, [this] {
        if (view_->document()->isEmpty())
            entries_.clear();
    });
}

ArrivalTimes* ArrivalTimes::of(const QPlainTextEdit* view) {
    return view->findChild<ArrivalTimes*>(QString(), Qt::FindDirectChildrenOnly);
}

void ArrivalTimes::note(QPlainTextEdit* view, bool received) {
    ArrivalTimes* times = of(view);
    if (!times)
        return;
    const int line = view->document()->blockCount() - 1; // appends begin in the last line
    const qint64 now = received ? times->clock_.wallNow().toMSecsSinceEpoch() : kUnknown;
    auto& e = times->entries_;
    while (!e.empty() && e.back().line >= line)
        e.pop_back(); // lines that are gone, or an append that added no line break
    e.push_back({line, now});
}

std::optional<qint64> ArrivalTimes::arrivalOf(int lineNumber) const {
    auto it = std::upper_bound(entries_.begin(), entries_.end(), lineNumber,
                               [](int n, const Entry& e) { return n < e.line; });
    if (it == entries_.begin() || std::prev(it)->msecs == kUnknown)
        return std::nullopt;
    return std::prev(it)->msecs;
}
