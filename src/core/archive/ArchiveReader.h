#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class ArchiveDatabase;

// Looks back in the archive: its meters, their items, an item's lines, a meter's records in a
// period, and the audit trail. Every query returns nullopt with the reason in error when the
// database fails.
class ArchiveReader {
public:
    explicit ArchiveReader(ArchiveDatabase& database) : database_(database) {}

    struct Meter {
        qint64 id = 0;
        QString model, serial, firmware, firstSeen, lastSeen;
        int items = 0;
    };
    struct Item {
        qint64 id = 0, meterId = 0;
        QString kind, started, ended, port, header, user;
        int lines = 0, fresh = 0;
        int logKept = 0; // a log download: records of the one before it that it kept
        QString note;    // the latest note, if any
    };
    struct Line {
        QString text;
        qint64 arrived = -1; // ms since the epoch; -1: not a run's line
        QString itemStarted;
    };
    struct AuditRow {
        qint64 id = 0, meterId = 0, itemId = 0;
        QString atUtc, atLocal, user, host, version, event, detail, hash;
    };

    std::optional<QList<Meter>> meters(QString& error);
    // Newest first; every meter's when meterId is 0.
    std::optional<QList<Item>> items(qint64 meterId, QString& error);
    std::optional<QList<Line>> lines(qint64 itemId, QString& error);
    // A meter's records (by serial number) of the items that started in [from, to), in time
    // order; invalid bounds are open.
    std::optional<QList<Line>> records(const QString& serial, const QDateTime& from,
                                       const QDateTime& to, QString& error);
    // Oldest first; every row when meterId is 0.
    std::optional<QList<AuditRow>> audit(qint64 meterId, QString& error);
    // The meter of that serial number, 0 when none.
    std::optional<qint64> meterBySerial(const QString& serial, QString& error);

private:
    ArchiveDatabase& database_;
};
