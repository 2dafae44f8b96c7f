#pragma once

#include <QStringList>

// Which records of a log download are new. A meter appends to its log, so the download repeats
// the end of what was archived before and then goes on: the records already archived are the
// longest start of the download that equals the end of the archived log. After an erase, or a
// log that got shorter, nothing matches and every record is new.
namespace NewRecords {

// How many records at the start of `download` are the end of `archived`.
qsizetype alreadyArchived(const QStringList& archived, const QStringList& download);

} // namespace NewRecords
