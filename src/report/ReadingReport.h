#pragma once

#include "core/archive/ArchiveTypes.h"
#include "core/readings/ReadingTable.h"

#include <QDateTime>
#include <QLocale>
#include <QPageSize>
#include <QString>
#include <QStringList>

// What a report says: the meter and its readings, who made the report, the meter's GLP
// records as last archived and the archive's seal on the readings.
struct ReportContent {
    ArchiveMeter meter;
    QString kind;       // an ArchiveKind
    ReadingTable table; // the readings as the workspace shows them
    QString version, user, host;
    QDateTime made;
    QStringList glp;        // empty: none archived
    QString glpStarted;     // when they were fetched (UTC, as the archive keeps it)
    qint64 archiveItem = 0; // 0: the readings are not in the archive
    qint64 auditRow = 0;
    QString auditEvent, auditHash;
    QString chain; // the trail's verification at the time of the report
    QPageSize::PageSizeId paper = QPageSize::A4;
};

// The signed-off PDF report: on every page a header (meter, period, program, maker) and
// "Page n of m"; then the statistics per quantity, a chart of each quantity, every reading in a
// table, the GLP records, the archive's seal and the sign-off block.
namespace ReadingReport {

// Letter where the locale measures in inches (the United States and its neighbours), A4
// elsewhere.
QPageSize::PageSizeId paperFor(const QLocale& locale);
// The maker (login name, computer, program version) and the time, now.
void attribute(ReportContent& content);
// The PDF's bytes; empty with the reason in error.
QByteArray make(const ReportContent& content, QString& error);
// Writes the PDF to path, replacing the file whole or leaving it as it was; false with the
// platform's description.
bool write(const QString& path, const ReportContent& content, QString& error);

} // namespace ReadingReport
