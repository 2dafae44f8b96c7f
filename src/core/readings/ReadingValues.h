#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The numbers a workspace line carries, for plotting: each value with the unit printed after it
// ("1.413mS", "25.0C", "7.00 pH"), or, for a number without one, the title of the header column
// above it (percent-format meters print "pH" only in their header). Numbers without a unit and
// outside a titled column (QR32's bare temperature) are left out. A field that stands for no
// number ("-----mS", "+OVRuS", "-OVR") is kept as its text, never read as zero; an empty value
// is left out.
struct ReadingValue {
    double value = 0;
    QString unit; // a unit repeated in one line gets " (2)", " (3)" ...
    QString text; // not empty: no number ("+OVR", "-OVR", dashes), value means nothing
    bool isNumber() const { return text.isEmpty(); }
};

struct ReadingLine {
    std::optional<QDateTime> time; // the line's own date and time, when it has one
    std::optional<qint64> number;  // the first bare whole number before any value: Log#, Reading#
    QList<ReadingValue> values;    // in the order they stand in the line
};

namespace ReadingValues {

// header: the column header of percent-format meters, empty otherwise. today: dates printed
// without a year (K5 meters' "dd/mm hh:mm") get the latest year that is not after it.
ReadingLine parse(QStringView line, QStringView header = {}, QDate today = {});

} // namespace ReadingValues
