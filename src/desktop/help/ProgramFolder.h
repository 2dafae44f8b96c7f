#pragma once

#include <QString>

// The folder that holds the help files and the splash picture, for a program whose executable
// lies in `executableFolder`: the installed data folder (share/telvio beside bin) when there is
// one, else the executable's own folder, as in the build folder.
QString programFolderFor(const QString& executableFolder);

// programFolderFor() of the running executable.
QString programFolder();
