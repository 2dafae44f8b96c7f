#pragma once

#include <QList>
#include <QString>
#include <QTime>
#include <optional>

// What one meter of the collector does: its port and speed, and its timed readings or listening
// and its nightly log download.
struct MeterConfig {
    QString name; // the section's name, which every message about the meter carries
    QString port; // a stable name (/dev/serial/by-id/...) or a device
    int baud = 9600;
    int readSeconds = 0; // 0: no timed readings
    bool listen = false;
    std::optional<QTime> logAt; // local time of the daily log download
    bool eraseAfterLog = false; // only when every record of the log is archived
    int line = 0;               // of the section's heading
};

// The whole configuration: the meters and where their readings go.
struct CollectConfig {
    QString file;
    QString archiveFile;   // empty: the default archive (unless a server is given)
    QString archiveServer; // a libpq connection string or URL; empty: the file
    QString mqttHost;      // empty: nothing is published
    int mqttPort = 1883;
    QString topicPrefix = QStringLiteral("telvio");
    QString clientId;        // empty: telvio-collect-<host name>
    int queueLimit = 100000; // messages waiting for the broker on disk
    QList<MeterConfig> meters;

    // The folder beside the archive file (or the default one) that holds what waits.
    QString dataFolder() const;
};

namespace CollectConfigReader {

struct Problem {
    int line = 0; // 0: the file as a whole
    QString reason;
    // "FILE:LINE: reason" (or "FILE: reason").
    QString text(const QString& file) const;
};
struct Result {
    CollectConfig config;
    QList<Problem> problems; // empty: the configuration can be used
};

// The INI file (sections, "key = value", comments after ";", lines beginning "#").
Result read(const QString& path);
// The same from text, for a file already read.
Result parse(const QString& text, const QString& path);

} // namespace CollectConfigReader
