/*
 * Builds the list of serial ports offered to a person. On Linux the links in the by-id folder are
 * read, and each device they point at now is mapped to its link, so a port the system enumerates
 * is named by its stable link when there is one. Links left over afterwards, whose devices the
 * system does not enumerate, are added too. Only names PortProbe::comPortExists accepts are kept,
 * and the list is sorted naturally by device path. presentDevices gives a sorted list of locations
 * and links without probing, for spotting changes.
 */
#include "core/link/PortList.h"

#include "core/link/PortProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <algorithm>

QString PortEntry::label() const {
    if (about.isEmpty())
        return name;
#ifdef Q_OS_WIN
    // Windows shows the short name; elsewhere the device path, since the name may be a long link
    // path.
    return about + QStringLiteral(" (") + name + QLatin1Char(')');
#else
    return about + QStringLiteral(" (") + devicePath + QLatin1Char(')');
#endif
}

namespace PortList {

namespace {

struct Link {
    QString path;   // the stable name
    QString device; // what it points at now
};

QList<Link> stableLinks(const QString& folder) {
    QList<Link> links;
    // Without a folder there are no stable names, as on systems other than Linux.
    if (folder.isEmpty())
        return links;
    const QFileInfoList infos =
        QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& info : infos)
        if (info.isSymLink() && info.exists()) // a link left behind by a pulled adapter is not
            links.append({info.absoluteFilePath(), info.canonicalFilePath()});
    return links;
}

// Natural order: COM2 before COM10, ttyS2 before ttyS10.
std::pair<QString, qlonglong> naturalKey(const QString& s) {
    // "COM10" gives ("COM", 10) and "ttyS2" gives ("ttyS", 2); a name without trailing digits gets
    // number 0.
    qsizetype i = s.size();
    while (i > 0 && s.at(i - 1).isDigit())
        --i;
    return {s.left(i), s.mid(i).toLongLong()};
}

QString joined(const QString& a, const QString& b) {
    // An empty part or a serial number already in the description adds nothing: ("FT232R", "")
    // gives "FT232R".
    if (a.isEmpty() || b.isEmpty() || a.contains(b))
        return a.isEmpty() ? b : a;
    return a + QLatin1Char(' ') + b;
}

} // namespace

QString defaultByIdFolder() {
#ifdef Q_OS_LINUX
    return QStringLiteral("/dev/serial/by-id");
#else
    return {};
#endif
}

QString aboutFromStableName(const QString& linkName) {
    // udev's form: <bus>-<vendor>_<model>_<serial>-if<NN>[-port<N>]
    static const QRegularExpression parts(QStringLiteral("^[a-z]+-(.*?)(-if[0-9]+.*)?$"));
    // The lazy capture stops before the first "-if<digits>" suffix; a name that does not match is
    // used whole, with underscores made spaces.
    const auto m = parts.match(linkName);
    const QString id = m.hasMatch() ? m.captured(1) : linkName;
    return QString(id).replace(QLatin1Char('_'), QLatin1Char(' ')).simplified();
}

QList<PortEntry> existingPorts(const QString& byIdFolder) {
    QHash<QString, QString> stableNameOf; // device -> link
    for (const Link& link : stableLinks(byIdFolder))
        stableNameOf.insert(link.device, link.path);
    QList<PortEntry> ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        // Resolving links makes the path comparable with link targets; it is empty for a path that
        // does not exist, and systemLocation is used then.
        const QString device = QFileInfo(info.systemLocation()).canonicalFilePath();
        // take() removes the match, so what is left afterwards is only links to devices not
        // enumerated.
        const QString link = stableNameOf.take(device.isEmpty() ? info.systemLocation() : device);
        PortEntry entry{link.isEmpty() ? info.portName() : link, info.systemLocation(),
                        joined(info.description(), info.serialNumber())};
        if (!link.isEmpty() && entry.about.isEmpty())
            entry.about = aboutFromStableName(QFileInfo(link).fileName());
        // The probe opens entry.name, which is the link when one was found.
        if (PortProbe::comPortExists(entry.name))
            ports.append(entry);
    }
    // Links to devices the system does not enumerate.
    for (auto it = stableNameOf.cbegin(); it != stableNameOf.cend(); ++it)
        if (PortProbe::comPortExists(it.value()))
            ports.append(
                {it.value(), it.key(), aboutFromStableName(QFileInfo(it.value()).fileName())});
    std::sort(ports.begin(), ports.end(), [](const PortEntry& a, const PortEntry& b) {
        return naturalKey(a.devicePath) < naturalKey(b.devicePath);
    });
    return ports;
}

QStringList presentDevices(const QString& byIdFolder) {
    QStringList present;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        present << info.systemLocation();
    for (const Link& link : stableLinks(byIdFolder))
        present << link.path + QStringLiteral(" -> ") + link.device;
    present.sort();
    return present;
}

} // namespace PortList
