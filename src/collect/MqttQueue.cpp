/*
 * Keeps outgoing broker messages in an append-only file of "topic<TAB>payload" lines, plus a JSON
 * state file with the count of acknowledged lines and each key's last sequence number. open()
 * rebuilds the in-memory index of unacknowledged lines from both files, and push() appends and
 * indexes a line. at() reads a message back by its offset, and popFront() advances the
 * acknowledged count. sync() persists the state, and compact() truncates the file once everything
 * in it is acknowledged. When the file cannot be written, entries carry their own bytes in memory
 * instead of an offset.
 */
#include "collect/MqttQueue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {
// The file is emptied once everything in it is with the broker and it has grown this far.
constexpr qint64 kCompactBytes = 1 << 20;

// Takes the second-to-last '/' segment, so "p/A1/reading" gives "A1"; this is the key under which
// sequence numbers are kept.
QString keyOfTopic(const QByteArray& topic) {
    // "<prefix>/<key>/reading"
    return QString::fromUtf8(topic).section(u'/', -2, -2);
}
} // namespace

MqttQueue::MqttQueue(QString folder, int limit) : folder_(std::move(folder)), limit_(limit) {}

QString MqttQueue::dataPath() const {
    return QDir(folder_).filePath(QStringLiteral("readings.queue"));
}

QString MqttQueue::statePath() const {
    return QDir(folder_).filePath(QStringLiteral("readings.state"));
}

// Keeps the first problem of a failing streak. failing_ is cleared only by a successful append, so
// after takeProblem() further failures stay silent until a write has worked again.
void MqttQueue::fail(const QString& problem) {
    if (!failing_)
        problem_ = problem;
    failing_ = true;
}

bool MqttQueue::open(QString& error) {
    // Cleared first so that every early return leaves the queue in memory-only mode.
    usable_ = false;
    entries_.clear();
    if (!QDir().mkpath(folder_)) {
        error = QStringLiteral("cannot create the folder %1").arg(folder_);
        return false;
    }
    QFile state(statePath());
    if (state.open(QIODevice::ReadOnly)) {
        const QJsonObject o = QJsonDocument::fromJson(state.readAll()).object();
        // A missing or unreadable state file leaves this at 0, which replays the whole file;
        // negative values are clamped to 0.
        acknowledged_ = qMax<qint64>(0, o.value("acknowledged").toInteger());
        const QJsonObject seq = o.value("sequences").toObject();
        for (auto it = seq.begin(); it != seq.end(); ++it)
            sequences_.insert(it.key(), it.value().toInteger());
    }
    QFile data(dataPath());
    if (data.exists() && !QFileInfo(data).isFile()) {
        error = QStringLiteral("%1 is not a file").arg(data.fileName());
        return false;
    }
    if (data.exists() && !data.open(QIODevice::ReadWrite)) {
        error = QStringLiteral("cannot read %1: %2").arg(data.fileName(), data.errorString());
        return false;
    }
    const QByteArray bytes = data.isOpen() ? data.readAll() : QByteArray();
    qint64 start = 0, record = 0;
    for (qint64 end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        if (record++ >= acknowledged_) {
            const QByteArray line = bytes.mid(start, end - start);
            const qsizetype tab = line.indexOf('\t');
            // A line with no tab, or with an empty topic, still counts as a record but is not
            // queued.
            if (tab > 0) {
                entries_.push_back({start, int(end - start), {}});
                // Numbers handed out after the state was last written are in the messages.
                const qint64 seq = QJsonDocument::fromJson(line.mid(tab + 1))
                                       .object()
                                       .value("sequence")
                                       .toInteger();
                const QString key = keyOfTopic(line.left(tab));
                if (seq > sequences_.value(key))
                    sequences_.insert(key, seq);
            }
        }
        start = end + 1;
    }
    // A last message cut short by a kill never went out: it goes.
    if (data.isOpen() && start < bytes.size())
        data.resize(start);
    // start is just past the last newline, so the next append begins there.
    fileEnd_ = start;
    // A state that claims more acknowledged lines than the file holds (for example a file emptied
    // by compact() before the state was written) is cut down to the line count.
    acknowledged_ = qMin(acknowledged_, record);
    usable_ = true;
    return true;
}

void MqttQueue::push(const Message& message) {
    // Each dropped entry goes through popFront(), so a dropped file entry also counts as
    // acknowledged. With a limit of 0 or less, everything is dropped and only the new message
    // remains.
    while (size() >= limit_ && !entries_.empty()) {
        popFront();
        ++dropped_;
    }
    const QByteArray line = message.topic + '\t' + message.payload + '\n';
    if (usable_) {
        QFile data(dataPath());
        if (data.open(QIODevice::WriteOnly | QIODevice::Append) &&
            data.write(line) == line.size() && data.flush()) {
            // The stored length leaves out the newline, which is what at() reads back.
            entries_.push_back({fileEnd_, int(line.size() - 1), {}});
            fileEnd_ += line.size();
            // A successful write ends the failing streak, so the next failure is reported again.
            failing_ = false;
            return;
        }
        // What went into the file partly is cut off again, so the file stays whole.
        fail(QStringLiteral("the queue %1 cannot be written (%2); messages wait in memory")
                 .arg(data.fileName(), data.errorString()));
        // Closed before the truncate so the partial write is on disk before it is cut back to
        // fileEnd_.
        data.close();
        if (QFile::exists(dataPath()))
            QFile(dataPath()).resize(fileEnd_);
    }
    // Reached both after a failed write and when open() never succeeded. The entry holds the line
    // without its newline.
    entries_.push_back({-1, 0, line.chopped(1)});
}

std::optional<MqttQueue::Message> MqttQueue::at(int i) const {
    if (i < 0 || i >= size())
        return std::nullopt;
    const Entry& e = entries_[size_t(i)];
    QByteArray line = e.inMemory;
    if (e.offset >= 0) {
        QFile data(dataPath());
        // Each call opens the file and seeks to the entry's offset. A file that was truncated or
        // replaced underneath gives nullopt instead of a message.
        if (!data.open(QIODevice::ReadOnly) || !data.seek(e.offset))
            return std::nullopt;
        line = data.read(e.length);
        if (line.size() != e.length)
            return std::nullopt;
    }
    const qsizetype tab = line.indexOf('\t');
    if (tab <= 0)
        return std::nullopt;
    return Message{line.left(tab), line.mid(tab + 1)};
}

void MqttQueue::popFront() {
    if (entries_.empty())
        return;
    // Only file entries advance acknowledged_, because in-memory entries have no line in the file.
    if (entries_.front().offset >= 0)
        ++acknowledged_;
    entries_.pop_front();
    changed_ = true;
    // Compaction waits until nothing is queued, not even in memory, and the file has reached 1
    // MiB.
    if (entries_.empty() && fileEnd_ >= kCompactBytes)
        compact();
}

void MqttQueue::compact() {
    // Emptied first, then the state says so, before anything new is appended: a kill in between
    // finds an empty file, which loses nothing.
    if (!QFile(dataPath()).resize(0))
        return;
    fileEnd_ = 0;
    acknowledged_ = 0;
    changed_ = true;
    sync();
}

qint64 MqttQueue::nextSequence(const QString& key) {
    // An unknown key reads as 0, so the first number is 1. The new number stays in memory until
    // sync(); after a crash, open() recovers it from the queued messages.
    const qint64 next = sequences_.value(key) + 1;
    sequences_.insert(key, next);
    changed_ = true;
    return next;
}

void MqttQueue::sync() {
    // Without a successful open() no state is written, so it never describes a file that was not
    // used.
    if (!changed_ || !usable_)
        return;
    QJsonObject seq;
    for (auto it = sequences_.cbegin(); it != sequences_.cend(); ++it)
        seq.insert(it.key(), it.value());
    // QSaveFile replaces the state file only on commit(), so a kill during the write leaves the
    // previous state intact.
    QSaveFile file(statePath());
    if (file.open(QIODevice::WriteOnly) &&
        file.write(QJsonDocument(QJsonObject{{"acknowledged", acknowledged_}, {"sequences", seq}})
                       .toJson(QJsonDocument::Compact)) > 0 &&
        file.commit()) {
        changed_ = false;
        return;
    }
    // changed_ stays true, so the next sync() tries again.
    fail(QStringLiteral("the queue's state %1 cannot be written (%2)")
             .arg(statePath(), file.errorString()));
}

int MqttQueue::takeDropped() {
    // Returns the count since the last call and resets it to 0.
    return std::exchange(dropped_, 0);
}

QString MqttQueue::takeProblem() {
    return std::exchange(problem_, QString());
}
