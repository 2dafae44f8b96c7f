/*
 * Turns port names from a person or the settings into paths the platform opens, and checks names
 * and mode strings. platformPath strips the Windows device prefix and, outside Windows, maps COMn
 * to /dev/ttyS(n-1) and puts /dev/ in front of bare names; devicePathOf also follows a link to its
 * device. isUsableName and parseMode validate input before use.
 */
#include "core/link/PortNames.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace PortNames {

namespace {
QString stripDevicePrefix(const QString& text) {
    // The Windows device-namespace prefix, as in "\\.\COM3".
    static const QString prefix = QStringLiteral("\\\\.\\");
    return text.startsWith(prefix) ? text.mid(prefix.size()) : text;
}
} // namespace

QString platformPath(const QString& devicePathOrName) {
    const QString name = stripDevicePrefix(devicePathOrName);
#ifdef Q_OS_WIN
    return name;
#else
    // Only 1 to 5 digits map; a longer number falls through and becomes "/dev/COM…".
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,5})$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch()) {
        const int n = m.captured(1).toInt();
        // COM0 is not mapped and becomes "/dev/COM0".
        if (n >= 1) // stored "COMn" settings keep working: COM1 is the first serial device
            return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    }
    if (name.startsWith(QLatin1Char('/')))
        return name;
    return QStringLiteral("/dev/") + name;
#endif
}

QString devicePathOf(const QString& devicePathOrName) {
    const QString path = platformPath(devicePathOrName);
#ifndef Q_OS_WIN
    // Opened by the device's own name, the lock file is the one every other program uses too.
    const QFileInfo info(path);
    // A link whose target is gone is returned unresolved.
    if (info.isSymLink() && info.exists())
        return info.canonicalFilePath();
#endif
    return path;
}

int PortNumberOf(const QString& name) {
    // The first three characters are skipped whatever they are: "COM12" gives 12, "COM 7" gives 7,
    // "COMx" gives 0; at most 9 digits keep toInt within int range.
    const QString rest = name.mid(3).trimmed();
    int digits = 0;
    while (digits < rest.size() && rest.at(digits).isDigit() && digits < 9)
        ++digits;
    return digits == 0 ? 0 : rest.left(digits).toInt();
}

bool isUsableName(const QString& name) {
    if (name.isEmpty() || name.size() > 255)
        return false;
    for (const QChar ch : name) {
        if (ch.isSpace() || ch.unicode() < 32 || ch.unicode() == 127)
            return false;
    }
    static const QRegularExpression com(QStringLiteral("^COM([0-9]+)$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto m = com.match(name);
    if (m.hasMatch()) {
        bool ok = false;
        const int n = m.captured(1).toInt(&ok);
        // A number too big for int fails toInt and is refused, as is "COM0".
        return ok && n >= 1 && n <= 32767;
    }
    return true;
}

Mode parseMode(const QString& text) {
    Mode mode;
    bool haveBaud = false;
    // A part without "=", or starting with "=", makes the whole result the default Mode, which is
    // not valid.
    for (const QString& part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return {};
        const QString key = part.left(eq).toLower();
        const QString value = part.mid(eq + 1);
        bool ok = true;
        // Keys other than the four below are ignored.
        if (key == QLatin1String("baud")) {
            mode.baud = value.toInt(&ok);
            haveBaud = ok && mode.baud > 0;
        } else if (key == QLatin1String("parity")) {
            // One letter among N, E, O, M, S, in either case.
            if (value.size() != 1 || !QStringLiteral("NEOMS").contains(value.toUpper()))
                return {};
            mode.parity = value.toUpper().at(0).toLatin1();
        } else if (key == QLatin1String("data")) {
            mode.dataBits = value.toInt(&ok);
            ok = ok && mode.dataBits >= 5 && mode.dataBits <= 8;
        } else if (key == QLatin1String("stop")) {
            mode.stopBits = value.toInt(&ok);
            ok = ok && (mode.stopBits == 1 || mode.stopBits == 2);
        }
        if (!ok)
            return {};
    }
    // Valid only once a positive baud was read; missing parity, data and stop keep N, 8 and 1.
    mode.valid = haveBaud;
    return mode;
}

} // namespace PortNames
