#pragma once

#include "core/archive/ArchiveTypes.h"

#include <QString>
#include <optional>

// Items and events that could not be archived yet, kept in files until they are, so a program
// that ends (or is killed) meanwhile loses none of them: one file per entry, in order, each
// written whole or not at all.
class ArchiveSpool {
public:
    struct Entry {
        enum class Type { Log, Item, Event } type = Type::Item;
        ArchiveMeter meter;
        ArchiveItem item;      // Log, Item
        QString event, detail; // Event
        QString file;          // where it is kept; empty when it could not be kept
    };

    // The folder: beside the default archive unless a test says else.
    explicit ArchiveSpool(QString folder = defaultFolder());
    static QString defaultFolder();

    // Keeps the entry; its file is set when it could be written.
    void keep(Entry& entry);
    // The entry is archived: its file goes.
    void done(const Entry& entry);
    // What programs that have ended left, oldest first, taken over by this one.
    QList<Entry> left() const;

private:
    QString folder_;
};
