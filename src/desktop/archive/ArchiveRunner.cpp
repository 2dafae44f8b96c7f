/*
 * Runs an ArchiveRecorder on a thread of its own. The constructor creates the recorder without a
 * parent, moves it to thread_ and relays its four signals to the window's thread. post() wraps
 * each handed-over operation in a queued call on the recorder, so operations run on that thread in
 * the order they were made. The destructor deletes the recorder on its thread, blocking until the
 * work queued ahead of the deletion has run, then stops and joins the thread.
 */
#include "desktop/archive/ArchiveRunner.h"

ArchiveRunner::ArchiveRunner(QObject& window, const Clock* clock) : QObject(&window) {
    thread_.setObjectName(QStringLiteral("archive"));
    // No parent, because a QObject that has a parent cannot be moved to another thread.
    recorder_ = new ArchiveRecorder(nullptr, ArchiveSpool::defaultFolder(), clock);
    recorder_->moveToThread(&thread_);
    connect(recorder_, &ArchiveRecorder::unavailable, this, &ArchiveRunner::unavailable);
    connect(recorder_, &ArchiveRecorder::backlog, this, &ArchiveRunner::backlog);
    connect(recorder_, &ArchiveRecorder::caughtUp, this, &ArchiveRunner::caughtUp);
    connect(recorder_, &ArchiveRecorder::passwordWanted, this, &ArchiveRunner::passwordWanted);
    thread_.start();
}

ArchiveRunner::~ArchiveRunner() {
    // What was handed over is archived before the recorder goes, on its own thread.
    QMetaObject::invokeMethod(
        recorder_, [this] { delete recorder_; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void ArchiveRunner::post(std::function<void(ArchiveRecorder&)> operation) {
    // recorder_ lives on another thread, so the call is queued. operation is moved into the
    // lambda, so its captured copies travel with the call.
    QMetaObject::invokeMethod(recorder_, [recorder = recorder_, operation = std::move(operation)] {
        // An exception is only logged, so it does not escape into the recorder thread's event loop
        // and later operations still run.
        try {
            operation(*recorder);
        } catch (const std::exception& e) {
            qWarning("archive: %s", e.what());
        }
    });
}

void ArchiveRunner::blockFetched(const ArchiveMeter& meter, const ArchiveItem& block) {
    post([meter, block](ArchiveRecorder& r) { r.blockFetched(meter, block); });
}

void ArchiveRunner::runStarted(const ArchiveMeter& meter, const ArchiveItem& heading) {
    post([meter, heading](ArchiveRecorder& r) { r.runStarted(meter, heading); });
}

void ArchiveRunner::runText(const QString& text, qint64 arrivedMs) {
    post([text, arrivedMs](ArchiveRecorder& r) { r.runText(text, arrivedMs); });
}

void ArchiveRunner::runEnded(const QDateTime& ended) {
    post([ended](ArchiveRecorder& r) { r.runEnded(ended); });
}

void ArchiveRunner::recordEvent(const ArchiveMeter& meter, const QString& event,
                                const QString& detail) {
    post([meter, event, detail](ArchiveRecorder& r) { r.recordEvent(meter, event, detail); });
}

void ArchiveRunner::logErased(const ArchiveMeter& meter) {
    post([meter](ArchiveRecorder& r) { r.logErased(meter); });
}

void ArchiveRunner::setEnabled(bool on) {
    // enabled_ is kept on this side so enabled() answers without waiting for the recorder's
    // thread.
    enabled_ = on;
    post([on](ArchiveRecorder& r) { r.setEnabled(on); });
}

void ArchiveRunner::setLocation(const QString& path) {
    post([path](ArchiveRecorder& r) { r.setLocation(path); });
}

void ArchiveRunner::setServer(const QString& connection) {
    post([connection](ArchiveRecorder& r) { r.setServer(connection); });
}

void ArchiveRunner::setPassword(const QString& password) {
    // Kept here as well, so password() answers at once.
    password_ = password;
    post([password](ArchiveRecorder& r) { r.setPassword(password); });
}
