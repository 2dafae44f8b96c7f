/*
 * Writes command output to a file or standard output, and a workbook to a file, each reporting its
 * own failure.
 */
#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/text/WorkspaceFileIO.h"

#include <QFile>

bool Commands::writeOut(const QString& path, const QString& text) {
    if (path.isEmpty() || path == QLatin1String("-")) {
        QFile out;
        // Latin-1 gives one byte per character, so a complete write returns exactly text.size()
        // bytes.
        if (out.open(stdout, QIODevice::WriteOnly) && out.write(text.toLatin1()) == text.size() &&
            out.flush())
            return true;
        complain(QStringLiteral("cannot write to standard output: ") + out.errorString());
        return false;
    }
    QString error;
    if (WorkspaceFileIO::write(path, text, false, error))
        return true;
    complain(error);
    return false;
}

bool Commands::writeWorkbook(const QString& path, const ReadingWorkbook::Sheet& sheet) {
    QString error;
    if (ReadingWorkbook::write(path, sheet, error))
        return true;
    complain(error);
    return false;
}
