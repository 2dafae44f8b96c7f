/*
 * Fills the identity labels of MainControls from a MeterIdentity, choosing which captions show by
 * the reply format; an unknown meter blanks the values instead.
 */
#include "desktop/instrument/IdentityView.h"

#include "core/instrument/ModelTable.h"
#include "core/session/MeterIdentity.h"
#include "desktop/shell/MainControls.h"

#include <QLabel>

void IdentityView::show(const MeterIdentity& m) {
    if (!m.known()) {
        clear();
        return;
    }
    c_.lblModelData->setText(m.reportedModel);
    // K5 replies carry no version, so both the version caption and its value are blanked. Other
    // formats put the "Version:" caption back.
    if (m.format == StatusReply::Format::K5) {
        const bool serial = modeltable::k5ReportsSerial(m.modelCode);
        c_.lblSerialData->setText(serial ? m.serialNumber : QString());
        c_.lblSerial->setVisible(serial);
        c_.lblVersionData->clear();
        c_.lblVersion->clear();
    } else {
        c_.lblVersionData->setText(m.firmwareVersion);
        c_.lblSerialData->setText(m.serialNumber);
        c_.lblVersion->setText(QStringLiteral("Version:"));
        c_.lblSerial->show();
    }
    // Without a log the count is blank and its caption hidden.
    c_.lblNumLogData->setText(m.hasLog ? QString::number(m.numLogged) : QString());
    c_.lblNumLog->setVisible(m.hasLog);
}

// Only the value labels are cleared; the captions keep their text and visibility.
void IdentityView::clear() {
    for (QLabel* l : {c_.lblModelData, c_.lblVersionData, c_.lblSerialData, c_.lblNumLogData})
        l->clear();
}
