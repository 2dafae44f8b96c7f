/*
 * Builds the compact JSON published for one reading, parsing the shown line through ReadingValues
 * to get the values, units and meter time, and formatting the arrival time with its UTC offset.
 */
#include "collect/ReadingMessage.h"

#include "core/readings/ReadingValues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString ReadingMessage::timeWithOffset(const QDateTime& time) {
    // The offset is in seconds. For example, -5400 gives 90 minutes, formatted as "-01:30"; zero
    // gives "+00:00".
    const int offset = time.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + (offset < 0 ? u'-' : u'+') +
           QStringLiteral("%1:%2")
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}

QByteArray ReadingMessage::json(const CollectedReading& r, qint64 sequence) {
    const ReadingLine parsed = ReadingValues::parse(r.shown, r.header, r.arrived.date());
    QJsonArray values;
    for (const ReadingValue& v : parsed.values)
        values.append(QJsonObject{{"value", v.value}, {"unit", v.unit}});
    QJsonObject o{{"meter", r.meter},    {"model", r.model}, {"serial", r.serial},
                  {"line", r.received},  {"values", values}, {"arrived", timeWithOffset(r.arrived)},
                  {"sequence", sequence}};
    // "meterTime" is JSON null when the parsed line carries no time of its own, so the field is
    // always present.
    o.insert("meterTime", parsed.time ? QJsonValue(parsed.time->toString(Qt::ISODate))
                                      : QJsonValue(QJsonValue::Null));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}
