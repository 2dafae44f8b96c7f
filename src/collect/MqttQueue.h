#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <deque>
#include <optional>

// Messages for the broker, oldest first, kept on disk until the broker has them, so a broker
// that is away (or a collector that is stopped meanwhile) loses none: one file the messages are
// appended to, and a small state file with how many of them the broker acknowledged and the last
// sequence number of each meter. Bounded: beyond the limit the oldest are given up (the archive
// still has them). A message that cannot be written (a full disk) waits in memory instead.
class MqttQueue {
public:
    struct Message {
        QByteArray topic, payload;
    };

    MqttQueue(QString folder, int limit);
    // Takes over what an earlier run left. False with the reason when the folder cannot be used
    // (the queue then lives in memory).
    bool open(QString& error);

    void push(const Message& message);
    int size() const { return int(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    // The i-th waiting message (0: the oldest); nullopt when it cannot be read back.
    std::optional<Message> at(int i) const;
    // The oldest message is with the broker.
    void popFront();
    // The next sequence number for a meter (1 for its first message ever).
    qint64 nextSequence(const QString& key);

    // Writes the state file (what was acknowledged, the sequence numbers). Cheap when nothing
    // changed.
    void sync();
    // Messages given up because the queue was full, and problems with its files, since asked.
    int takeDropped();
    QString takeProblem();
    QString folder() const { return folder_; }

private:
    struct Entry {
        qint64 offset = -1; // in the file; -1: kept in memory
        int length = 0;
        QByteArray inMemory;
    };
    QString dataPath() const;
    QString statePath() const;
    void compact();
    void fail(const QString& problem);

    QString folder_;
    int limit_;
    bool usable_ = false;
    std::deque<Entry> entries_;
    qint64 fileEnd_ = 0;
    qint64 acknowledged_ = 0; // messages at the start of the file the broker has
    QHash<QString, qint64> sequences_;
    bool changed_ = false;
    int dropped_ = 0;
    QString problem_;
    bool failing_ = false; // a problem was noted and nothing has been written since
};
