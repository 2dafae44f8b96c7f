#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// The folder of run journals: which of them still hold readings nobody saved or declined, what
// they hold, and the end of a journal's life (removed after a save, marked when declined).
// Files: run-*.txt (the journal), *.lock (held by the instance that owns it), *.declined.
namespace JournalFolder {

struct Entry {
    QString path;
    QString kind;
    QString port;
    QString header;
    QDateTime started;
    QString text; // whole lines only: a line cut off by a crash is dropped
    int lines = 0;
};

// The desktop program's data folder + "journal" (also when the tool asks).
QString standardFolder();
// The journal at path, or nullopt when the file is not a journal or cannot be read.
std::optional<Entry> read(const QString& path);
// Journals neither declined nor owned by a running instance, oldest first.
QStringList unclaimed(const QString& folder);
// The lock file an owning instance holds for a journal.
QString lockPath(const QString& journal);
bool isDeclined(const QString& journal);
// False when the mark cannot be written.
bool markDeclined(const QString& journal);
// Removes the journal and its marks. False when the journal is still there.
bool remove(const QString& journal);
// The number of whole lines in text: a CR, an LF or a CR LF ends one.
int countLines(const QString& text);

} // namespace JournalFolder
