#pragma once

#include <QString>
#include <functional>

class ArchiveDatabase;

// Walks the audit trail from its first row and recomputes every hash, the content of every item
// a row covers included.
namespace ArchiveVerifier {

struct Result {
    bool ok = false;
    qint64 rows = 0;   // rows checked
    qint64 badRow = 0; // the first row that does not match (0: none)
    QString reason;    // what did not match, or why the walk could not be made
};

Result verify(ArchiveDatabase& database);
// The one-line report of a result, as the tool and the window show it.
QString describe(const Result& result);

} // namespace ArchiveVerifier
