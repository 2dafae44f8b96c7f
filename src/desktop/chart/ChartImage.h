#pragma once

#include <QString>

class QPixmap;

// Writes a picture of the chart as PNG, or as SVG holding that picture (Qt's vector SVG writer
// is a module of its own that the program does not ship).
namespace ChartImage {

// Replaces the file whole or leaves it untouched; returns the failure's description, or "".
QString save(const QPixmap& picture, const QString& path, bool svg);

} // namespace ChartImage
