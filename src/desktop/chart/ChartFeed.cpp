#include "desktop/chart/ChartFeed.h"

#include "core/readings/ReadingValues.h"
#include "core/settings/Clock.h"
#include "desktop/chart/ArrivalTimes.h"
#include "desktop/shell/MainWindow.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTextBlock>

ChartFeed::ChartFeed(MainWindow& window, QObject* parent) : QObject(parent), w_(window) {
    tick_.setSingleShot(true);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &ChartFeed::flush);
    connect(w_.controls().RichTextBox1->document(), &QTextDocument::contentsChange, this,
            &ChartFeed::changed);
}

void ChartFeed::setActive(bool active) {
    active_ = active;
    if (!active) {
        tick_.stop();
        whole_ = true;
        return;
    }
    flush();
}

void ChartFeed::changed(int position, int removed, int) {
    if (removed > 0 || position < readEnd_)
        whole_ = true;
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
        readEnd_ = 0;
        emit restarted();
    }
    readLines(whole);
}

void ChartFeed::readLines(bool whole) {
    const MainControls& c = w_.controls();
    const QTextDocument* doc = c.RichTextBox1->document();
    const ArrivalTimes* arrivals = ArrivalTimes::of(c.RichTextBox1);
    // Arrival times belong to the lines of a real-time or listen run only.
    const bool live = arrivals && (c.mnuRealTime->isChecked() || c.mnuListen->isChecked());
    const QString header = w_.state().headerText;
    const QDate today = w_.clock().wallNow().date();

    QList<ChartPoint> points;
    QTextBlock block = doc->findBlockByNumber(nextLine_);
    // The last line may still be growing; it is read only when the whole text is and it holds
    // something (after a line break it is empty, and the next append begins there).
    const auto settled = [whole](const QTextBlock& b) {
        return b.next().isValid() || (whole && !b.text().isEmpty());
    };
    for (; block.isValid() && settled(block); block = block.next()) {
        const QString text = block.text();
        if (text.isEmpty())
            continue;
        const ReadingLine line = ReadingValues::parse(text, header, today);
        if (line.values.isEmpty())
            continue;
        std::optional<qint64> ms = live ? arrivals->arrivalOf(block.blockNumber()) : std::nullopt;
        if (!ms && line.time)
            ms = line.time->toMSecsSinceEpoch();
        if (!ms)
            continue;
        for (const ReadingValue& v : line.values)
            points.append({v.unit, *ms, v.value});
    }
    const int read = (block.isValid() ? block.blockNumber() : doc->blockCount()) - nextLine_;
    tick_.setInterval(!whole && read > kBurstLines ? kBurstTickMs : kTickMs);
    if (block.isValid()) {
        nextLine_ = block.blockNumber();
        readEnd_ = block.position();
    } else {
        nextLine_ = doc->blockCount();
        readEnd_ = doc->characterCount(); // past the end: any change reads everything again
    }
    if (!points.isEmpty() || whole)
        emit pointsAdded(points);
}
