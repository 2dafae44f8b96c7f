#pragma once

#include "core/archive/ArchiveTypes.h"
#include "core/readings/ReadingTable.h"

#include <QString>

// The readings as an Excel workbook: one sheet with the meter and the period in its first rows,
// then a frozen header row (Date-Time, Log# or Reading#, a column per quantity and unit) and a
// row per line, dates as Excel dates and numbers as numbers. Lines without a reading are text
// rows, and fields that stand for no number ("+OVR", dashes) are text cells.
namespace ReadingWorkbook {

struct Sheet {
    ArchiveMeter meter;
    QString kind; // an ArchiveKind: names the number column ("Log#" for a log, else "Reading#")
    ReadingTable table;
};

// The workbook's bytes; empty with the reason in error when it could not be made.
QByteArray make(const Sheet& sheet, QString& error);
// Writes the workbook to path, replacing the file whole or leaving it as it was; false with the
// platform's description of the failure.
bool write(const QString& path, const Sheet& sheet, QString& error);

} // namespace ReadingWorkbook
