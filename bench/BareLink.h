#pragma once

// The bare link: a log download straight on a QSerialPort, no session and no window, as fast as
// the pseudo-terminal and the simulated meter allow. The window's download is measured against
// it.
#include "Meter.h"

#include <QSerialPort>

namespace barelink {

// The next CR-ended line, waiting up to 2 s for each part of it; empty when none came.
inline QByteArray readLine(QSerialPort& port, QByteArray& pending) {
    while (!pending.contains('\r')) {
        if (port.bytesAvailable() == 0 && !port.waitForReadyRead(2000))
            return {};
        pending += port.readAll();
    }
    const qsizetype end = pending.indexOf('\r');
    const QByteArray line = pending.left(end + 1);
    pending.remove(0, line.size());
    return line;
}

// "?L", every record acknowledged with "A", "ENDS" acknowledged too. The number of records, or
// -1 when the meter stopped answering.
inline int downloadLog(QSerialPort& port, QByteArray& pending) {
    port.write("?L\r");
    for (int records = 0;; ++records) {
        const QByteArray line = readLine(port, pending);
        if (line.isEmpty())
            return -1;
        port.write("A");
        if (line.contains("ENDS")) {
            port.waitForBytesWritten(2000);
            return records;
        }
    }
}

// Seconds from "?L" at the meter to the last acknowledgement at the meter (the same measure as
// the window's transfer), for a fresh meter with that many records; negative on failure.
inline double meterSideLogSeconds(int records) {
    metersim::Meter meter(metersim::profile("plain"));
    meter.setLogRecords(metersim::Meter::generateLog(meter.profile(), records));
    if (!meter.start())
        return -1;
    QSerialPort port;
    port.setPortName(meter.portPath());
    if (!port.open(QIODevice::ReadWrite))
        return -1;
    QByteArray pending;
    if (downloadLog(port, pending) != records || !meter.waitForReceived("A", records + 1, 2000))
        return -1;
    const QList<double> start = meter.commandTimes("?L\r");
    const QList<metersim::ReceivedByte> bytes = meter.receivedWithTimes();
    return start.isEmpty() || bytes.isEmpty() ? -1 : bytes.constLast().t - start.constFirst();
}

} // namespace barelink
