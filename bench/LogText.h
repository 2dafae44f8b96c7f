#pragma once

// The simulated meter's log of n records as the workspace shows it after a download.
#include "core/readings/LineLayout.h"
#include "core/readings/LogLineFormat.h"

#include <Meter.h>
#include <QString>

inline QString logText(int n) {
    const metersim::Profile profile = metersim::profile(QStringLiteral("plain"));
    QString text;
    for (const QByteArray& record : metersim::Meter::generateLog(profile, n))
        text +=
            LogLineFormat::reformat(QString::fromLatin1(record), LineLayout()).value_or(QString()) +
            u'\n';
    return text;
}
