#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>

class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// One quantity of the chart: a line of its values over time, with its own value axis titled
// with its unit. The time axis is set from outside, so every panel shows the same span.
// The mouse reports what it points at, wheel turns and drags; the window decides what they do.
class ChartPanel : public QChartView {
    Q_OBJECT
public:
    ChartPanel(const QString& unit, QWidget* parent = nullptr);

    const QString& unit() const { return unit_; }
    const QList<QPointF>& points() const { return points_; }
    // Adds points (x = milliseconds since the epoch); they show at the next setTimeRange.
    void addPoints(const QList<QPointF>& points);
    void setTimeRange(double fromMs, double toMs);
    // The point nearest in time to x, if any.
    std::optional<QPointF> nearest(double xMs) const;

signals:
    void pointedAt(ChartPanel* panel, double xMs);
    void zoomAt(double xMs, double factor);
    void panBy(double deltaMs);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    double timeAt(QPointF viewPos) const;
    void fitValues();
    QList<QPointF> shownPoints() const;

    QString unit_;
    QList<QPointF> points_;
    double low_ = 0, high_ = 0;
    double from_ = 0, to_ = 0;
    bool stale_ = false; // points added since the line was last drawn
    QLineSeries* series_;
    QDateTimeAxis* time_;
    QValueAxis* values_;
    std::optional<QPointF> dragFrom_;
};
