/*
 * Writes the journal of one run to a new file that is never written over. open names the file from
 * the start time and the process id, writes a heading (the first-line marker, Kind, Port, Started,
 * an optional Header, then a blank line) and syncs it at once. append writes each text unbuffered
 * and counts only body bytes. sync starts fdatasync on a background thread on Unix, or flushes
 * elsewhere, and a single-shot timer makes it happen within about a second of a line arriving.
 * close, which open and the destructor also call, waits for that thread before the final sync and
 * the close.
 */
#include "core/journal/RunJournal.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// A line that arrives sooner than this after the last sync waits on the timer for the rest of the
// interval.
constexpr int kSyncEveryMs = 1000;

// Each heading value must fit on one "Key: value" line, so CR and LF become spaces: "COM3\r\n"
// becomes "COM3".
QString oneLine(QString text) {
    return text.replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
}
} // namespace

const char* const RunJournal::kMagic = "Telvio journal";

RunJournal::RunJournal() {
    syncTimer_.setSingleShot(true);
    connect(&syncTimer_, &QTimer::timeout, this, &RunJournal::sync);
}

RunJournal::~RunJournal() {
    close();
}

bool RunJournal::open(const QString& folder, const Heading& heading, QString& error) {
    // Finishes any earlier file first, including its pending background sync, before path_ is
    // changed.
    close();
    if (!QDir().mkpath(folder)) {
        error =
            QStringLiteral("the folder %1 cannot be created").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    // The start time and the process make the name unique; a clash still never overwrites.
    const QString stem = QStringLiteral("run-%1-%2")
                             .arg(heading.started.toString(QStringLiteral("yyyyMMdd-HHmmss")))
                             .arg(QCoreApplication::applicationPid());
    path_ = QDir(folder).filePath(stem + QStringLiteral(".txt"));
    // When run-<stamp>-<pid>.txt exists, -2, -3 and so on are tried; NewOnly below still refuses a
    // file that appears in between.
    for (int n = 2; QFileInfo::exists(path_); ++n)
        path_ = QDir(folder).filePath(QStringLiteral("%1-%2.txt").arg(stem).arg(n));
    file_.setFileName(path_);
    // Unbuffered: every line reaches the operating system at once, so a killed program loses
    // nothing it has shown.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        error = file_.errorString();
        return false;
    }
    QString head = QLatin1String(kMagic) + QLatin1Char('\n');
    head += QStringLiteral("Kind: %1\n").arg(heading.kind);
    head += QStringLiteral("Port: %1\n").arg(oneLine(heading.port));
    head += QStringLiteral("Started: %1\n").arg(heading.started.toString(Qt::ISODate));
    if (!heading.header.trimmed().isEmpty())
        head += QStringLiteral("Header: %1\n").arg(oneLine(heading.header));
    head += QLatin1Char('\n');
    const QByteArray bytes = head.toUtf8();
    // Reset before the heading is written, so bytesWritten() counts only what append() adds.
    bodyBytes_ = 0;
    if (file_.write(bytes) != bytes.size()) {
        error = file_.errorString();
        file_.close();
        // A file with only part of its heading is not left behind.
        QFile::remove(path_);
        return false;
    }
    sinceSync_.start();
    dirty_ = true;
    sync();
    return true;
}

bool RunJournal::append(const QString& text, QString& error) {
    if (!file_.isOpen()) {
        error = QStringLiteral("the journal is closed");
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    if (file_.write(bytes) != bytes.size()) {
        error = file_.errorString();
        // After a short write the file is closed, so every later append fails with "the journal is
        // closed".
        close();
        return false;
    }
    bodyBytes_ += bytes.size();
    // Example: 300 ms after the last sync, the timer is set for 700 ms; lines that come during
    // those 700 ms find it active and leave it alone.
    dirty_ = true;
    // To the disk at most a second after a line came, whether more lines follow or not.
    if (sinceSync_.elapsed() >= kSyncEveryMs)
        sync();
    else if (!syncTimer_.isActive())
        syncTimer_.start(int(kSyncEveryMs - sinceSync_.elapsed()));
    return true;
}

void RunJournal::sync() {
    syncTimer_.stop();
    if (!dirty_ || !file_.isOpen())
        return;
    // Only one fdatasync runs at a time: while the last one is unfinished, this retries in 100 ms,
    // and dirty_ stays true so the retry still syncs.
    if (syncing_.valid() &&
        syncing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        syncTimer_.start(kSyncEveryMs / 10); // the last one is still at the disk
        return;
    }
#ifdef Q_OS_UNIX
    // The descriptor is captured by value; close() waits for this future before closing the file,
    // so the descriptor stays open while the thread uses it.
    const int fd = file_.handle();
    syncing_ = std::async(std::launch::async, [fd] { ::fdatasync(fd); });
#else
    file_.flush();
#endif
    // Cleared when the sync starts, not when it ends; any line appended meanwhile sets it again.
    dirty_ = false;
    sinceSync_.restart();
}

void RunJournal::waitForSync() {
    if (syncing_.valid())
        syncing_.wait();
}

void RunJournal::close() {
    // The background sync must finish before the handle is closed.
    waitForSync();
    if (!file_.isOpen())
        return;
#ifdef Q_OS_UNIX
    ::fdatasync(file_.handle());
#endif
    syncTimer_.stop();
    dirty_ = false;
    file_.close();
}
