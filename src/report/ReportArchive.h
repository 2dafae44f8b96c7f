#pragma once

#include "report/ReadingReport.h"

class ArchiveDatabase;

// What a report takes from the archive: an item's meter and lines, the meter's GLP records as
// last archived, the audit row that seals the item and the chain's verification now.
namespace ReportArchive {

// withLines: the item's lines become the report's readings. False with the reason.
bool fill(ArchiveDatabase& database, qint64 item, bool withLines, ReportContent& content,
          QString& error);
// The newest item of that kind of the meter of that serial number; 0 when there is none.
qint64 latestItem(ArchiveDatabase& database, const QString& serial, const QString& kind,
                  QString& error);

} // namespace ReportArchive
