#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// One connection to an archive: opens (and creates) the database, brings its schema up to date
// once, in a transaction, and knows the few words in which database systems differ. Every other
// part of the archive speaks portable SQL through db().
class ArchiveDatabase {
public:
    static constexpr int kSchemaVersion = 2;

    ArchiveDatabase();
    ~ArchiveDatabase();
    ArchiveDatabase(const ArchiveDatabase&) = delete;
    ArchiveDatabase& operator=(const ArchiveDatabase&) = delete;

    // An embedded archive file, created with its folder when missing. False with the reason in
    // error: the file cannot be opened or written, is no archive, or has a newer schema.
    bool openFile(const QString& path, QString& error);
    // An archive on a PostgreSQL server: a libpq connection string ("host=... dbname=...",
    // "service=NAME") or URL ("postgresql://user@host:5432/telvio"). The password comes from
    // ~/.pgpass or PGPASSFILE, as for every PostgreSQL client, or is given (never kept).
    bool openServer(const QString& connection, QString& error, const QString& password = {});
    void close();
    bool isOpen() const { return db_.isOpen(); }
    bool isServer() const;
    // The last open failed because the archive's schema is newer than this program's: trying
    // again will not help.
    bool refusedNewer() const { return refusedNewer_; }
    // The server's answer to a password that is missing or wrong, as libpq words it.
    static bool wantsPassword(const QString& error);
    // One line on the open archive: what it is and its schema ("PostgreSQL 15.18, schema 2").
    QString describe();
    QSqlDatabase& db() { return db_; }
    const QString& location() const { return location_; }
    // A write transaction that holds its place against other writers from the start (on a file,
    // the write lock; on a server, an ordinary transaction).
    bool beginWrite(QString& error);
    // Within a write transaction: no other writer appends to the audit trail until it ends, so
    // the chain never forks.
    bool lockAuditTrail(QString& error);

    // The default archive: archive.sqlite in the desktop program's data folder.
    static QString defaultPath();

private:
    // Opens the connection set up, runs the settings, brings the schema up to date; closes it
    // again on any failure.
    bool openAndMigrate(const QStringList& settings, QString& error);
    bool migrate(QString& error);
    // The column type of a table's generated key.
    QString idColumn() const;
    // Table options that save space where the system has them.
    QString compactTable() const;

    QSqlDatabase db_;
    QString connection_;
    QString location_;
    bool refusedNewer_ = false;
};
