#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The numbers a workspace line carries, for plotting: each value with the unit printed after it
// ("1.413mS", "25.0C", "7.00 pH"), or, for a number without one, the title of the header column
// above it (percent-format meters print "pH" only in their header). Numbers without a unit and
// outside a titled column (log numbers, QR32's bare temperature) are left out, and so is a field
// without digits ("-----mS", "+OVRuS", an empty value): nothing is ever read as zero.
struct ReadingValue {
    double value = 0;
    QString unit; // a unit repeated in one line gets " (2)", " (3)" ...
};

struct ReadingLine {
    std::optional<QDateTime> time; // the line's own date and time, when it has one
    QList<ReadingValue> values;
};

namespace ReadingValues {

// header: the column header of percent-format meters, empty otherwise. today: dates printed
// without a year (K5 meters' "dd/mm hh:mm") get the latest year that is not after it.
ReadingLine parse(QStringView line, QStringView header = {}, QDate today = {});

} // namespace ReadingValues
