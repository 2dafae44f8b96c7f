#pragma once

// What the archive's tests share: a log download to archive, a meter, the test server made
// empty, and a look at what an archive holds.
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveTypes.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

inline ArchiveItem logOf(const QStringList& lines) {
    ArchiveItem item = ArchiveItem::heading(ArchiveKind::kLog, "ttyUSB0", QString(),
                                            QDateTime::currentDateTimeUtc());
    item.lines = lines;
    return item;
}

inline const ArchiveMeter kMeter{"CP600", "A1234", "2.10"};

// The test server's database without an archive in it, whatever a test left there.
inline bool emptyServer(const QString& server) {
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "telvio-test-empty");
        db.setConnectOptions(server.simplified().replace(u' ', u';'));
        QSqlQuery q(db);
        done = db.open() && q.exec("DROP TABLE IF EXISTS audit, notes, lines, items, meters, "
                                   "schema_version CASCADE");
    }
    QSqlDatabase::removeDatabase("telvio-test-empty");
    return done;
}

// Stops the server at once (as a crash or a cut cable would), or starts it again.
inline bool serverControl(const char* action) {
    return QProcess::execute("bash", {qEnvironmentVariable("TELVIO_TEST_POSTGRESQL_SCRIPT"), action,
                                      qEnvironmentVariable("TELVIO_TEST_POSTGRESQL_DIR")}) == 0;
}

// A value of one query on the archive, for looking at what it holds.
inline QVariant scalar(ArchiveDatabase& db, const QString& sql) {
    QSqlQuery q(db.db());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

// Every value of a query's first column, in order.
inline QStringList column(ArchiveDatabase& db, const QString& sql) {
    QSqlQuery q(db.db());
    QStringList values;
    if (q.exec(sql))
        while (q.next())
            values << q.value(0).toString();
    return values;
}
