#pragma once

#include <QString>

class ArchiveDatabase;

// Moves an archive onto another (this computer's file onto the lab's server): every audit row
// of the source, oldest first, is done again on the target as the same event by the same person
// at the same time, with its item, its lines and its notes. The target's own rules hold (each
// record of a meter's log once, one chain), and each row names the source row it copies, so a
// second push, or one after an interrupted push, adds only what is not there yet.
class ArchivePush {
public:
    struct Result {
        int copied = 0;  // audit rows done on the target now
        int present = 0; // audit rows that were there already
    };
    // False with the reason; a source whose chain does not verify is not copied.
    static bool push(ArchiveDatabase& source, ArchiveDatabase& target, Result& result,
                     QString& error);
};
