/*
 * Turns a usable status reply into the meter's identity and capability flags, clears the codes and
 * log count when the port closes, and builds the line layout from the format flags and the model
 * code.
 */
#include "core/session/MeterIdentity.h"

#include "core/instrument/ModelTable.h"

bool MeterIdentity::adopt(const StatusReply& reply) {
    using Format = StatusReply::Format;
    if (reply.format == Format::Unusable || reply.format == Format::Error)
        return false;
    format = reply.format;
    if (reply.modelCode)
        modelCode = reportedModel = *reply.modelCode;
    if (reply.firmwareVersion)
        firmwareVersion = *reply.firmwareVersion;
    if (reply.serialNumber)
        serialNumber = *reply.serialNumber;
    percentFormat = reply.format == Format::Percent;
    switch (reply.format) {
    case Format::Plain:
        isK5Family = false;
        hasLog = reply.hasLog;
        // A QR32-layout meter counts its log in the first reply, whatever its flags say.
        if (reply.numLogged && (reply.hasLog || reply.needsVersionQuery))
            numLogged = *reply.numLogged;
        // The tail comes from a plain reply only when the meter logs and needs no version query.
        if (reply.replyTail && reply.hasLog && !reply.needsVersionQuery)
            replyTail = *reply.replyTail;
        capabilityText.clear();
        break;
    case Format::K5:
        isK5Family = true;
        hasLog = true;
        capabilityText = reply.capabilityText;
        break;
    case Format::Percent:
        isK5Family = reply.isK5Family;
        hasLog = reply.hasLog;
        capabilityText = reply.capabilityText;
        break;
    case Format::Unusable:
    case Format::Error:
        break;
    }
    // The other formats take the tail and the log count whenever the reply carries them.
    if (reply.format != Format::Plain) {
        if (reply.replyTail)
            replyTail = *reply.replyTail;
        if (reply.numLogged)
            numLogged = *reply.numLogged;
    }
    hasGLP = reply.hasGLP;
    // The capability letters the reply's own format carries (a plain reply has none).
    canAutoLog = capabilityText.contains(u'+');
    canStir = capabilityText.contains(u'm', Qt::CaseInsensitive);
    // A 'v' counts only for percent-format meters, even when a K5 capability text carries one.
    reportsVoltage = percentFormat && capabilityText.contains(u'v', Qt::CaseInsensitive);
    batteryLow = capabilityText.contains(u'B', Qt::CaseInsensitive);
    // Meters that keep max/min values are filed under one model code.
    hasMaxMin = modeltable::keepsMaxMin(modelCode);
    // Example: a reported code that keepsMaxMin accepts stays in reportedModel while modelCode
    // becomes maxMinCode(), so layout() and the model rules go by the family's code.
    if (hasMaxMin)
        modelCode = modeltable::maxMinCode();
    return true;
}

// Format, capability text and flags are left until the next adopt; known() turns false because
// modelCode is now empty.
void MeterIdentity::forget() {
    modelCode.clear();
    reportedModel.clear();
    firmwareVersion.clear();
    serialNumber.clear();
    numLogged = 0;
}

LineLayout MeterIdentity::layout() const {
    LineLayout l;
    l.percentFormat = percentFormat;
    l.hasLog = hasLog;
    l.isK5Family = isK5Family;
    l.marinLago = modeltable::usesShortDateTime(modelCode);
    l.qr32 = modeltable::usesQr32Layout(modelCode);
    return l;
}
