#pragma once

#include <QSerialPort>
#include <QString>

// Tries a port for a moment to tell whether it is there: opened, held by another program, not
// permitted to this user, missing, or failed otherwise. Never holds the port.
namespace PortProbe {

enum class Outcome { Opened, InUse, NotPermitted, Present, Missing, Failed };

Outcome probe(const QString& portName);
// True when the port can be opened or is there but held elsewhere or not permitted (so it
// exists).
bool comPortExists(const QString& portName);
// Why an open of devicePath failed with this error. QSerialPort reports a port held by another
// program and a device this user may not open alike (PermissionError); the system's own answer
// to an open tells them apart.
Outcome outcomeOfFailedOpen(QSerialPort::SerialPortError error, const QString& devicePath);

} // namespace PortProbe
