#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One reading of one meter as the collector hands it on: who sent it, the line as it came, and
// the line as the workspace would show it (a real-time reply laid out with its number and time).
struct CollectedReading {
    QString meter; // the configuration's name for it
    QString model, serial;
    QString received; // as the meter sent it, without its line end
    QString shown;    // as the workspace shows it, without its line end
    QString header;   // percent-format meters: the column header the values are titled by
    QDateTime arrived;
};

// The meter's level in the topics: its serial number, or its name when it reports none. Topic
// levels may not hold "/", "+" or "#".
inline QString topicKey(const QString& serial, const QString& name) {
    QString key = serial.trimmed().isEmpty() ? name : serial.trimmed();
    for (QChar& c : key)
        if (c == u'/' || c == u'+' || c == u'#' || c.isSpace())
            c = u'_';
    return key;
}

Q_DECLARE_METATYPE(CollectedReading)
