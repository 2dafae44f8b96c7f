/*
 * A chart view for one unit: a single line series over a date-time axis and a value axis.
 * addPoints keeps every point and the running low/high of the values. setTimeRange thins the
 * stored points down to the visible window and hands them to the series. Mouse drags, wheel turns
 * and mouse moves are only turned into panBy, zoomAt and pointedAt signals, so the time range
 * itself is changed from outside through setTimeRange.
 */
#include "desktop/chart/ChartPanel.h"

#include "core/readings/PointThinning.h"

#include <QDateTimeAxis>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <cmath>

ChartPanel::ChartPanel(const QString& unit, QWidget* parent)
    : QChartView(parent), unit_(unit), series_(new QLineSeries), time_(new QDateTimeAxis),
      values_(new QValueAxis) {
    setObjectName(QStringLiteral("chartPanel"));
    auto* chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->addSeries(series_);
    series_->setName(unit);
    QPen pen = series_->pen();
    pen.setWidth(1); // a thin pen is drawn directly, a wide one is outlined first: far slower
    series_->setPen(pen);
    time_->setFormat(QStringLiteral("dd/MM hh:mm:ss"));
    time_->setTickCount(5);
    values_->setTitleText(unit);
    chart->addAxis(time_, Qt::AlignBottom);
    chart->addAxis(values_, Qt::AlignLeft);
    series_->attachAxis(time_);
    series_->attachAxis(values_);
    // The view starts with a chart of its own, which it lets go of when given another.
    QChart* unused = this->chart();
    setChart(chart);
    delete unused;
    setRenderHint(QPainter::Antialiasing, false);
    setMouseTracking(true);
    setMinimumHeight(140);
}

void ChartPanel::addPoints(const QList<QPointF>& points) {
    if (points.isEmpty())
        return;
    // The first batch seeds low_ and high_, so the starting zero values never widen the value
    // range.
    if (points_.isEmpty())
        low_ = high_ = points.first().y();
    for (const QPointF& p : points) {
        low_ = std::min(low_, p.y());
        high_ = std::max(high_, p.y());
    }
    points_ += points;
    // Point markers are shown only while there are fewer than 60 points.
    series_->setPointsVisible(points_.size() < 60); // single readings stay visible
    fitValues();
    stale_ = true;
}

QList<QPointF> ChartPanel::shownPoints() const {
    // Thins the points to the visible window at about 300 columns.
    constexpr int kColumns = 300;
    return thinnedPoints(points_, from_, to_, kColumns);
}

void ChartPanel::fitValues() {
    // The margin is 5% of the span. When all values are equal it is the larger of 1 and 5% of the
    // value: 200 gives a range of 190 to 210, and 0 gives -1 to 1.
    const double margin =
        high_ > low_ ? (high_ - low_) * 0.05 : std::max(1.0, std::abs(low_) * 0.05);
    values_->setRange(low_ - margin, high_ + margin);
}

void ChartPanel::setTimeRange(double fromMs, double toMs) {
    const bool moved = fromMs != from_ || toMs != to_;
    // Nothing is done unless the window moved or new points arrived since the last replace.
    if (!moved && !stale_)
        return;
    from_ = fromMs;
    to_ = toMs;
    stale_ = false;
    // One replacement redraws the line once; appending a list adds its points one by one.
    series_->replace(shownPoints());
    if (moved)
        time_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(fromMs)),
                        QDateTime::fromMSecsSinceEpoch(qint64(toMs)));
}

std::optional<QPointF> ChartPanel::nearest(double xMs) const {
    std::optional<QPointF> best;
    // A linear scan over every stored point, not only the thinned ones. On equal distances the
    // earlier point is kept.
    for (const QPointF& p : points_)
        if (!best || std::abs(p.x() - xMs) < std::abs(best->x() - xMs))
            best = p;
    return best;
}

double ChartPanel::timeAt(QPointF viewPos) const {
    const QRectF area = chart()->plotArea();
    const double from = double(time_->min().toMSecsSinceEpoch());
    const double to = double(time_->max().toMSecsSinceEpoch());
    const QPointF scenePos = mapToScene(viewPos.toPoint());
    // Maps the scene x position linearly onto the axis range. With a plot area at x 50 of width
    // 400 and a range of 0 to 60000 ms, a scene x of 250 gives 30000. Clamping the width to at
    // least 1 avoids dividing by zero.
    return from + (scenePos.x() - area.left()) / std::max(1.0, area.width()) * (to - from);
}

void ChartPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragFrom_ = event->position();
    event->accept();
}

void ChartPanel::mouseMoveEvent(QMouseEvent* event) {
    const double x = timeAt(event->position());
    if (dragFrom_) {
        // Emits the time between the previous position and this one, then moves dragFrom_ up, so
        // each move sends only its own step. Dragging right gives a negative value.
        emit panBy(timeAt(*dragFrom_) - x);
        dragFrom_ = event->position();
    }
    emit pointedAt(this, x);
    event->accept();
}

void ChartPanel::mouseReleaseEvent(QMouseEvent* event) {
    dragFrom_.reset();
    event->accept();
}

void ChartPanel::wheelEvent(QWheelEvent* event) {
    // Each wheel notch is 120 units. One notch forward gives a zoom factor of 0.8 and one notch
    // back gives 1.25. Partial deltas under 120 round to 0 steps and are ignored.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        emit zoomAt(timeAt(event->position()), std::pow(0.8, steps));
    event->accept();
}
