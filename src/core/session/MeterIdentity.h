#pragma once

#include "core/instrument/StatusReply.h"
#include "core/readings/LineLayout.h"

#include <QMetaType>
#include <QString>

// Who the connected meter is and what it can do, as its status replies and its column header
// tell. Adopted from a StatusReply by adopt(), the one place that turns a reply into identity
// and capabilities for every front end.
struct MeterIdentity {
    // The code the meter's rules go by: a meter that keeps max/min values is filed under its
    // family's code.
    QString modelCode;
    // The code as the meter gave it (what the window and the tool show).
    QString reportedModel;
    QString serialNumber;
    QString firmwareVersion;
    qint32 numLogged = 0;
    QString replyTail;
    QString capabilityText;
    StatusReply::Format format = StatusReply::Format::Unusable;
    bool percentFormat = false;
    bool hasLog = false;
    bool hasGLP = false;
    bool canAutoLog = false;
    bool canStir = false;
    bool isK5Family = false;
    bool hasMaxMin = false;
    bool reportsVoltage = false;
    bool batteryLow = false;

    // Percent-format meters: the column header as the log table shows it, the positions of
    // its columns, and where the Log# column of real-time lines is (when it was found).
    QString headerText;
    QString positionText;
    int logColumnStart = 0;
    int logColumnWidth = 0;
    bool logColumnKnown = false;

    // Takes what a usable status reply delivers; a field it leaves out keeps its value. An
    // unusable or error reply changes nothing. Returns whether the reply was adopted.
    bool adopt(const StatusReply& reply);
    // The port closed: the meter is no longer known.
    void forget();
    bool known() const { return !modelCode.isEmpty(); }
    LineLayout layout() const;
};

Q_DECLARE_METATYPE(MeterIdentity)
