#pragma once

#include <QStringList>

// Which records of a log download are new. A meter appends to its log, so the download repeats
// the end of what was archived before and then goes on: the records already archived are the
// longest start of the download that equals the end of the archived log. After an erase, or a
// log that got shorter, nothing matches and every record is new.
namespace NewRecords {

// How many records at the start of `download` are the end of `archived`.
qsizetype alreadyArchived(const QStringList& archived, const QStringList& download);

// What a download adds to the archived log: its records from firstNew on are new, and the
// meter's log is then the last `kept` records of the archived one followed by them. A download
// that is the start of the archived log (one stopped early, or an empty one) adds nothing and
// keeps the archived log whole.
struct Split {
    qsizetype kept = 0, firstNew = 0;
};
Split split(const QStringList& archived, const QStringList& download);

} // namespace NewRecords
