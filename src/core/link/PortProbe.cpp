#include "core/link/PortProbe.h"

#include "core/link/PortNames.h"

#include <QFileInfo>

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace PortProbe {

namespace {
// A port that QSerialPort calls a permission error: held by another program (its lock file, or
// the kernel's exclusive open), or a device this user may not open (EACCES; on Linux the device
// belongs to the group dialout). A plain open without the lock file says which.
Outcome permissionOutcome([[maybe_unused]] const QString& devicePath) {
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return Outcome::InUse; // the lock file is what stopped it
    }
    if (errno == EACCES || errno == EPERM)
        return Outcome::NotPermitted;
    if (errno == ENOENT || errno == ENODEV || errno == ENXIO)
        return Outcome::Missing;
#endif
    return Outcome::InUse; // Windows says "access denied" to a port another program holds
}
} // namespace

Outcome outcomeOfFailedOpen(QSerialPort::SerialPortError error, const QString& devicePath) {
    switch (error) {
    case QSerialPort::PermissionError:
        return permissionOutcome(devicePath);
    case QSerialPort::OpenError: // already open
        return Outcome::InUse;
    case QSerialPort::DeviceNotFoundError:
        return Outcome::Missing;
    case QSerialPort::ResourceError: // the device is there but would not open now
        return Outcome::Present;
    default:
        return Outcome::Failed;
    }
}

Outcome probe(const QString& portName) {
    if (portName.isEmpty())
        return Outcome::Missing;
    const QString path = PortNames::devicePathOf(portName);
#ifndef Q_OS_WIN
    // A name with no device behind it is missing. QSerialPort would first try to create its lock
    // file, which fails for names too long for a file name, and report that as a permission
    // error: the port would be called "in use".
    if (!QFileInfo::exists(path))
        return Outcome::Missing;
#endif
    QSerialPort port;
    port.setPortName(path);
    if (port.open(QIODevice::ReadWrite)) {
        port.close();
        return Outcome::Opened;
    }
    return outcomeOfFailedOpen(port.error(), path);
}

bool comPortExists(const QString& portName) {
    const Outcome o = probe(portName);
    return o == Outcome::Opened || o == Outcome::InUse || o == Outcome::NotPermitted ||
           o == Outcome::Present;
}

} // namespace PortProbe
