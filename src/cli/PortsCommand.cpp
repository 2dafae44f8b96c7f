#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/link/PortList.h"

#include <QDir>
#include <QTextStream>

// Every serial port that exists: its device path, its stable name where the system keeps one
// (on Linux the links in /dev/serial/by-id, which survive re-plugging), and what the adapter
// says of itself.
int Commands::ports(const QString& byIdFolder) {
    QTextStream out(stdout);
    const auto orDash = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    for (const PortEntry& port : PortList::existingPorts(byIdFolder)) {
        const bool stable = QDir::isAbsolutePath(port.name); // else the device's own name
        out << port.devicePath << '\t' << (stable ? port.name : QStringLiteral("-")) << '\t'
            << orDash(port.about) << '\n';
    }
    return ExitCode::kDone;
}
