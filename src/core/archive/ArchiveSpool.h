#pragma once

#include "core/archive/ArchiveTypes.h"

#include <QString>
#include <optional>

// Items, events and run lines that could not be archived yet, kept in files until they are, so
// a program that ends (or is killed) meanwhile loses none of them: one file per entry, in
// order. An item or event is written whole or not at all; a run's file grows a line at a time.
class ArchiveSpool {
public:
    struct Entry {
        enum class Type { Log, Item, Event, Run } type = Type::Item;
        ArchiveMeter meter;
        ArchiveItem item;      // Log, Item; Run: its heading, the lines waiting and its end
        QString event, detail; // Event
        // Run: the run in the archive at location (0: not begun there yet), and the place of
        // the first waiting line in it.
        qint64 run = 0;
        int firstSeq = 0;
        QString location;
        QString origin; // names it once in the archive, however often it is sent
        QString file;   // where it is kept; empty when it could not be kept
    };

    // The folder: beside the default archive unless a test says else.
    explicit ArchiveSpool(QString folder = defaultFolder());
    static QString defaultFolder();

    // Keeps the entry; its file and origin are set when it could be written.
    void keep(Entry& entry);
    // A run kept: one more of its lines, then its end.
    void addRunLine(const Entry& run, const QString& line, qint64 arrivedMs);
    void endRun(const Entry& run, const QDateTime& ended);
    // The entry is archived: its file goes.
    void done(const Entry& entry);
    // What programs that have ended left, oldest first, taken over by this one.
    QList<Entry> left() const;

private:
    QString folder_;
};
