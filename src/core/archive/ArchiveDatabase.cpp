#include "core/archive/ArchiveDatabase.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>

namespace {
QAtomicInteger<int> connections;

QString lastError(const QSqlQuery& q) {
    return q.lastError().text();
}
} // namespace

ArchiveDatabase::ArchiveDatabase()
    : connection_(QStringLiteral("telvio-archive-%1").arg(connections.fetchAndAddRelaxed(1))) {}

ArchiveDatabase::~ArchiveDatabase() {
    close();
}

QString ArchiveDatabase::defaultPath() {
    // The desktop program's data folder, whichever program asks: the tool and the window share
    // one archive.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Telvio/Telvio/archive.sqlite");
}

void ArchiveDatabase::close() {
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection_);
    }
}

bool ArchiveDatabase::isServer() const {
    return db_.driverName() == QLatin1String("QPSQL");
}

QString ArchiveDatabase::idColumn() const {
    return isServer() ? QStringLiteral("BIGSERIAL PRIMARY KEY")
                      : QStringLiteral("INTEGER PRIMARY KEY");
}

bool ArchiveDatabase::beginWrite(QString& error) {
    QSqlQuery q(db_);
    const bool begun = isServer() ? db_.transaction() : q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!begun)
        error = isServer() ? db_.lastError().text() : lastError(q);
    return begun;
}

bool ArchiveDatabase::lockAuditTrail(QString& error) {
    // A file has one writer at a time already.
    if (!isServer())
        return true;
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7419002)")))
        return true;
    error = lastError(q);
    return false;
}

bool ArchiveDatabase::wantsPassword(const QString& error) {
    return error.contains(QLatin1String("no password supplied")) ||
           error.contains(QLatin1String("password authentication failed"));
}

QString ArchiveDatabase::describe() {
    QSqlQuery q(db_);
    QString system = QStringLiteral("SQLite file");
    if (isServer() && q.exec(QStringLiteral("SHOW server_version")) && q.next())
        system = QStringLiteral("PostgreSQL ") + q.value(0).toString().section(u' ', 0, 0);
    const int version =
        q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) && q.next()
            ? q.value(0).toInt()
            : 0;
    return QStringLiteral("%1, archive schema %2").arg(system).arg(version);
}

bool ArchiveDatabase::openServer(const QString& connection, QString& error,
                                 const QString& password) {
    close();
    location_ = connection;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        error = QStringLiteral("the PostgreSQL driver of Qt is not installed");
        return false;
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection_);
    const QUrl url(connection);
    QStringList options;
    if (url.scheme() == QLatin1String("postgresql") || url.scheme() == QLatin1String("postgres")) {
        db_.setHostName(url.host());
        db_.setPort(url.port(5432));
        db_.setUserName(url.userName());
        db_.setDatabaseName(url.path().mid(1));
        if (!url.password().isEmpty())
            db_.setPassword(url.password());
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            options += key + u'=' + value;
    } else {
        // libpq's own key=value words, which the driver hands on as they are.
        options = connection.simplified().split(u' ', Qt::SkipEmptyParts);
    }
    // A server behind a cut network answers nothing: give up on it after a while, not never,
    // whether it is being reached or was reached before.
    for (const char* word : {"connect_timeout=10", "keepalives_idle=30", "keepalives_interval=10",
                             "keepalives_count=3"})
        if (!connection.contains(QString::fromLatin1(word).section(u'=', 0, 0)))
            options += QString::fromLatin1(word);
    db_.setConnectOptions(options.join(u';'));
    if (!password.isEmpty())
        db_.setPassword(password);
    return openAndMigrate({}, error);
}

bool ArchiveDatabase::openAndMigrate(const QStringList& settings, QString& error) {
    refusedNewer_ = false;
    if (!db_.open()) {
        // The server's own words; the driver's preamble says nothing more.
        error = db_.lastError().databaseText().trimmed();
        if (error.isEmpty())
            error = db_.lastError().text();
        // libpq's words for a peer that does not speak its protocol say little to a person.
        if (error.contains(QLatin1String("expected authentication request")) ||
            error.contains(QLatin1String("invalid response to SSL negotiation")))
            error = QStringLiteral("%1 is not a PostgreSQL server (%2)").arg(location_, error);
        close();
        return false;
    }
    QSqlQuery q(db_);
    for (const QString& setting : settings) {
        if (!q.exec(setting)) {
            error = location_ + QStringLiteral(" is not an archive: ") + lastError(q);
            close();
            return false;
        }
    }
    if (!migrate(error)) {
        close();
        return false;
    }
    return true;
}

QString ArchiveDatabase::compactTable() const {
    return isServer() ? QString() : QStringLiteral(" WITHOUT ROWID");
}

bool ArchiveDatabase::openFile(const QString& path, QString& error) {
    close();
    location_ = path;
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
        error = QStringLiteral("the SQLite driver of Qt is not installed");
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db_.setDatabaseName(path);
    // A program that holds the file a moment (a backup, another writer) is waited for.
    db_.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // The SQLite-only settings: write-ahead log (readers and a backup do not stop the writer),
    // and a commit that survives a killed program without waiting for the disk each time.
    return openAndMigrate(
        {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")},
        error);
}

bool ArchiveDatabase::migrate(QString& error) {
    QSqlQuery q(db_);
    int version = 0;
    // Read once: another program may make the tables in between two readings.
    const QStringList tables = db_.tables();
    if (tables.contains(QStringLiteral("schema_version"))) {
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next()) {
            error = lastError(q);
            return false;
        }
        version = q.value(0).toInt();
    } else if (!tables.isEmpty()) {
        error = location_ + QStringLiteral(" is not an archive of this program");
        return false;
    }
    if (version > kSchemaVersion) {
        refusedNewer_ = true;
        error = QStringLiteral("the archive was made by a newer program (schema %1, this program "
                               "knows %2)")
                    .arg(version)
                    .arg(kSchemaVersion);
        return false;
    }
    if (version == kSchemaVersion)
        return true;
    // Each step brings the schema one version up; all of them run in one transaction.
    const QString id = idColumn();
    const QStringList toVersion1 = {
        QStringLiteral("CREATE TABLE schema_version (version INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE meters (id %1, model TEXT NOT NULL, serial TEXT NOT NULL, "
                       "firmware TEXT NOT NULL, first_seen TEXT NOT NULL, last_seen TEXT NOT "
                       "NULL, UNIQUE (model, serial))")
            .arg(id),
        QStringLiteral("CREATE TABLE items (id %1, meter_id BIGINT NOT NULL REFERENCES meters "
                       "(id), kind TEXT NOT NULL, started TEXT NOT NULL, ended TEXT, port TEXT NOT "
                       "NULL, header TEXT NOT NULL, line_count INTEGER NOT NULL, new_count "
                       "INTEGER NOT NULL, log_kept INTEGER NOT NULL, user_name TEXT NOT NULL, "
                       "host TEXT NOT NULL, process_id BIGINT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX items_by_meter ON items (meter_id, started)"),
        QStringLiteral("CREATE TABLE lines (item_id BIGINT NOT NULL, seq INTEGER NOT NULL, text "
                       "TEXT NOT NULL, arrived BIGINT, PRIMARY KEY (item_id, seq))%1")
            .arg(compactTable()),
        QStringLiteral("CREATE TABLE notes (id %1, item_id BIGINT NOT NULL REFERENCES items (id), "
                       "text TEXT NOT NULL, at_utc TEXT NOT NULL, user_name TEXT NOT NULL)")
            .arg(id),
        QStringLiteral("CREATE TABLE audit (id %1, at_utc TEXT NOT NULL, at_local TEXT NOT NULL, "
                       "user_name TEXT NOT NULL, host TEXT NOT NULL, version TEXT NOT NULL, "
                       "meter_id BIGINT, item_id BIGINT, event TEXT NOT NULL, detail TEXT NOT "
                       "NULL, content_hash TEXT NOT NULL, prev_hash TEXT NOT NULL, hash TEXT NOT "
                       "NULL)")
            .arg(id),
        QStringLiteral("CREATE INDEX audit_by_meter ON audit (meter_id)"),
        QStringLiteral("CREATE INDEX audit_by_item ON audit (item_id)"),
    };
    // Version 2: an audit row may carry where it came from (a spooled entry, a row of another
    // archive), so what is sent again is recognised and stored once.
    const QStringList toVersion2 = {
        QStringLiteral("ALTER TABLE audit ADD COLUMN origin TEXT"),
        QStringLiteral("CREATE UNIQUE INDEX audit_by_origin ON audit (origin)"),
    };
    if (!beginWrite(error))
        return false;
    // Two programs starting at once: the second waits here, then finds the tables made.
    if (isServer() && !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(7419001)"))) {
        error = lastError(q);
        db_.rollback();
        return false;
    }
    if (db_.tables().contains(QStringLiteral("schema_version"))) {
        if (!q.exec(QStringLiteral("SELECT MAX(version) FROM schema_version")) || !q.next()) {
            error = lastError(q);
            db_.rollback();
            return false;
        }
        if (q.value(0).toInt() != version) {
            db_.rollback();
            return migrate(error);
        }
    }
    QStringList steps;
    if (version < 1)
        steps += toVersion1;
    if (version < 2)
        steps += toVersion2;
    steps += QStringLiteral("DELETE FROM schema_version");
    steps += QStringLiteral("INSERT INTO schema_version (version) VALUES (%1)").arg(kSchemaVersion);
    for (const QString& step : steps) {
        if (!q.exec(step)) {
            error = QStringLiteral("the archive's tables cannot be made: ") + lastError(q);
            db_.rollback();
            return false;
        }
    }
    if (!db_.commit()) {
        error = db_.lastError().text();
        db_.rollback();
        return false;
    }
    return true;
}
