#pragma once

#include <QString>

class QWidget;

// Writes a picture of the chart: PNG, or SVG drawn as lines and text, so it scales.
namespace ChartImage {

// Replaces the file whole or leaves it untouched; returns the failure's description, or "".
QString save(QWidget* chart, const QString& path, bool svg);

} // namespace ChartImage
