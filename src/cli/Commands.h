#pragma once

#include "core/readings/ReadingConversions.h"

#include <QStringList>

class ArchiveDatabase;
class ArchiveRecorder;
class CliLink;

struct LogOptions {
    ReadingConversions conversions;
    bool commaDelimited = false;
    QString output;                     // empty or "-": standard output
    ArchiveRecorder* archive = nullptr; // nullptr: not archived
};

// What `archive` looks at. Dates are ISO 8601 as typed (local time unless they say otherwise).
struct ArchiveOptions {
    QString file;     // empty: the server, else the default archive, the desktop's
    QString server;   // a connection string or URL; empty: the file
    QString pushTo;   // push: the server to copy the archive to
    QString meter;    // a serial number; empty: every meter
    QString from, to; // records: the period; empty: open
    bool commaDelimited = false;
    QString output; // empty or "-": standard output
};

// The subcommands of telvio-cli. Each writes its result to standard output and returns the exit
// code.
namespace Commands {

int ports(const QString& byIdFolder);
int status(CliLink& link, bool json);
int log(CliLink& link, const LogOptions& options);
int listen(CliLink& link, bool timestamps, ArchiveRecorder* archive);
// count 0: until interrupted.
int read(CliLink& link, int intervalSeconds, int count, ArchiveRecorder* archive);
// "glp" or "maxmin".
int records(CliLink& link, bool glp, const LogOptions& options);
// The archive, read back: words are what follows "archive" (meters, items, records, audit or
// verify). Never opens a port.
int archive(const QStringList& words, const ArchiveOptions& options);
// The archive server's password, asked at the terminal (without echo); empty when there is no
// terminal to ask at.
QString askPassword(const QString& server);
// Opens the archive server, asking for its password when it wants one; asked: the password
// that was asked for and worked, if one was.
bool openArchiveServer(ArchiveDatabase& database, const QString& server, QString& error,
                       QString* asked = nullptr);
// Writes text to the file (replaced whole) or, for "" and "-", to standard output; false after
// saying why it could not.
bool writeOut(const QString& path, const QString& text);

} // namespace Commands
