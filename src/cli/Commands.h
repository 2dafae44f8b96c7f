#pragma once

#include "core/readings/ReadingConversions.h"
#include "xlsx/ReadingWorkbook.h"

#include <QStringList>
#include <optional>

class ArchiveDatabase;
class ArchiveRecorder;
class CliLink;

struct LogOptions {
    ReadingConversions conversions;
    bool commaDelimited = false;
    bool xlsx = false;                  // an Excel workbook into output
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
    bool xlsx = false; // records: an Excel workbook into output
    QString output;    // empty or "-": standard output
};

// What `report` makes: a PDF into output, of a log downloaded now or of an archived item.
struct ReportOptions {
    QString output;
    qint64 archiveItem = 0; // 0: download the log
    QString archiveFile, archiveServer;
};

// The subcommands of telvio-cli. Each writes its result to standard output and returns the exit
// code.
namespace Commands {

int ports(const QString& byIdFolder);
int status(CliLink& link, bool json);
int log(CliLink& link, const LogOptions& options);
// A log download as log and report take it: archived as options say, then converted.
struct Download {
    std::optional<ArchiveMeter> meter; // nullopt: the meter did not answer the status query
    QString header, text;
    int code = 0; // ExitCode::kDone, or why the download failed (text: what arrived)
};
Download downloadLog(CliLink& link, const LogOptions& options);
// xlsx: the run also goes into this Excel workbook, written when it ends (empty: none).
int listen(CliLink& link, bool timestamps, ArchiveRecorder* archive, const QString& xlsx);
// count 0: until interrupted.
int read(CliLink& link, int intervalSeconds, int count, ArchiveRecorder* archive,
         const QString& xlsx);
// link: the meter whose log is downloaded (nullptr for an archived item).
int report(CliLink* link, const LogOptions& log, const ReportOptions& options);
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
// Writes an Excel workbook to the file; false after saying why it could not.
bool writeWorkbook(const QString& path, const ReadingWorkbook::Sheet& sheet);

} // namespace Commands
