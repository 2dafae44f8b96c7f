#include "desktop/help/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString programFolderFor(const QString& executableFolder) {
    // The build names the installed data folder relative to the installed executables.
    const QString installed = QDir::cleanPath(executableFolder + u'/' + TELVIO_DATA_FROM_BIN);
    return QFileInfo(installed).isDir() ? installed : executableFolder;
}

QString programFolder() {
    return programFolderFor(QCoreApplication::applicationDirPath());
}
