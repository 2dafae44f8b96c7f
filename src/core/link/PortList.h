#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One serial port as the port list offers it.
struct PortEntry {
    // What is stored and opened: on Linux the adapter's stable name (a link in the by-id folder,
    // which survives re-plugging into another socket), else the device name ("ttyS0", "COM3").
    QString name;
    // The device behind it ("/dev/ttyUSB0").
    QString devicePath;
    // What the adapter says of itself: description and serial number ("" when it says nothing;
    // for a stable name, never "").
    QString about;

    // Short text for a person: "FT232R USB UART A5XK3RJT (/dev/ttyUSB0)", or the bare name of a
    // port that says nothing of itself.
    QString label() const;
    bool operator==(const PortEntry&) const = default;
};

namespace PortList {

// Where the system keeps stable names of serial adapters ("" where it keeps none).
QString defaultByIdFolder();
// The ports of this machine that exist, in natural order (ttyS2 before ttyS10), with the stable
// names found in byIdFolder; a link there whose device the system does not enumerate (a
// pseudo-terminal, say) is listed too. Probes every port, so it is not for polling.
QList<PortEntry> existingPorts(const QString& byIdFolder);
// A cheap fingerprint of the ports present, without opening any: it changes when an adapter is
// plugged in or pulled out. For polling.
QStringList presentDevices(const QString& byIdFolder);
// "usb-FTDI_FT232R_USB_UART_A5XK3RJT-if00-port0" -> "FTDI FT232R USB UART A5XK3RJT".
QString aboutFromStableName(const QString& linkName);

} // namespace PortList
