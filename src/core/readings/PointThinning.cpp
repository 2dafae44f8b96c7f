/*
 * Bucketing a line by x into columns of equal width, then keeping each column's lowest and highest
 * point, in x order. A run of consecutive points in one column forms a group; a point that returns
 * to an earlier column starts a new group.
 */
#include "core/readings/PointThinning.h"

QList<QPointF> thinnedPoints(const QList<QPointF>& points, double from, double to, int columns) {
    if (columns <= 0 || points.size() <= 2 * columns || to <= from)
        return points;
    QList<QPointF> out;
    const double width = (to - from) / columns;
    int column = -2;
    QPointF low, high;
    auto close = [&] {
        if (column == -2)
            return;
        out.append(low.x() <= high.x() ? low : high);
        if (low != high)
            out.append(low.x() <= high.x() ? high : low);
    };
    for (const QPointF& p : points) {
        // from 0, to 10, columns 5: width 2, so x 3.9 is column 1, x −1 is −1 and x 10 is 5.
        const int c = p.x() < from ? -1 : p.x() > to ? columns : int((p.x() - from) / width);
        if (c != column) {
            close();
            column = c;
            low = high = p;
        } else if (p.y() < low.y())
            low = p;
        else if (p.y() > high.y())
            high = p;
    }
    close();
    return out;
}
