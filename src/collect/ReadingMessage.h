#pragma once

#include "collect/CollectedReading.h"

#include <QByteArray>

// The JSON message of one reading, as subscribers get it (the manual page lists its fields):
// the meter, the line as it came, the values and units the chart would plot, the meter's own
// time, the arrival time with its offset from UTC, and the meter's sequence number.
namespace ReadingMessage {

QByteArray json(const CollectedReading& reading, qint64 sequence);
// ISO 8601 to the millisecond with the offset from UTC ("2026-03-01T02:00:00.250+01:00").
QString timeWithOffset(const QDateTime& time);

} // namespace ReadingMessage
