#pragma once

#include <QList>
#include <QPointF>

// A line of more points than its plot has pixel columns looks the same as the lowest and the
// highest point of each column, in their order, and draws in a fraction of the time. Points
// outside [from, to] share one column each side. Lines of up to twice columns points, or an
// empty span, come back whole.
QList<QPointF> thinnedPoints(const QList<QPointF>& points, double from, double to, int columns);
