#pragma once

#include <QList>
#include <QString>

class ArchiveDatabase;

// Walks the audit trail from its first row and recomputes every hash, the content of every item
// a row covers included.
namespace ArchiveVerifier {

struct Result {
    bool ok = false;
    qint64 rows = 0;   // rows checked
    qint64 badRow = 0; // the first row that does not match (0: none)
    QString reason;    // what did not match, or why the walk could not be made
    // Every row that does not match. The walk goes on after a break from the row's own hash, so
    // the chain's later segments are checked too.
    QList<qint64> badRows;
};

Result verify(ArchiveDatabase& database);
// The one-line report of a result, as the tool and the window show it.
QString describe(const Result& result);

} // namespace ArchiveVerifier
