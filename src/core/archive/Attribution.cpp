/*
 * Fills an Attribution from the environment: login name, host name and the program's major and
 * minor version.
 */
#include "core/archive/Attribution.h"

#include "core/settings/Version.h"

#include <QDir>
#include <QSysInfo>

Attribution Attribution::current() {
    Attribution a;
    // When neither USER nor LOGNAME gives a name, the home folder's own name is used.
    a.user = qEnvironmentVariable("USER", qEnvironmentVariable("LOGNAME"));
    if (a.user.isEmpty())
        a.user = QDir::home().dirName();
    a.host = QSysInfo::machineHostName();
    a.version =
        QStringLiteral("Telvio %1.%2").arg(telvio::kVersionMajor).arg(telvio::kVersionMinor);
    return a;
}
