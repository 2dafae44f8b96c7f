/*
 * Saves a chart widget as PNG or SVG through a QSaveFile. The data goes to a temporary file, and
 * only commit() replaces the target, so any failure before that leaves the existing file as it
 * was. The function returns an error description, or an empty string on success.
 */
#include "desktop/chart/ChartImage.h"

#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <QWidget>

namespace ChartImage {

QString save(QWidget* chart, const QString& path, bool svg) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    bool drawn = false;
    if (svg) {
        QSvgGenerator generator;
        generator.setOutputDevice(&file);
        generator.setSize(chart->size());
        generator.setViewBox(chart->rect());
        generator.setTitle(QStringLiteral("Telvio Chart"));
        QPainter painter;
        // The SVG is written by rendering the widget through a painter onto the generator. The
        // drawing only counts as done if both begin and end succeed.
        drawn = painter.begin(&generator);
        if (drawn) {
            chart->render(&painter);
            drawn = painter.end();
        }
    } else {
        drawn = chart->grab().save(&file, "PNG");
    }
    if (!drawn)
        return QStringLiteral("The chart could not be drawn into a picture.");
    // Skipped whenever drawing fails, so in that case the temporary file is discarded when the
    // QSaveFile is destroyed.
    if (!file.commit())
        return file.errorString();
    return {};
}

} // namespace ChartImage
