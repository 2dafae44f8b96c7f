/*
 * Runs one MeterWorker per configured meter, each moved onto a QThread of its own, plus an
 * MqttPublisher when an MQTT host is set, with the workers' readings and status changes connected
 * to it. start builds the publisher and then the workers. stop asks each worker to finish, and
 * once all threads have ended, or the deadline fires, the publisher is asked to finish. running_
 * counts the meter threads still going, and done reports whether it reached zero. stopping_,
 * publisherAsked_ and publisherEnded_ make stop and endPublisher act only once.
 */
#include "collect/Collector.h"

#include "collect/Journal.h"
#include "collect/MeterWorker.h"
#include "collect/MqttPublisher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace {
// Of the time stop() is given, what the broker gets to acknowledge what it has.
constexpr int kBrokerShare = 4;
} // namespace

Collector::Collector(const CollectConfig& config, Clock* clock, QObject* parent)
    : QObject(parent), config_(config), clock_(clock) {
    // On expiry, meters whose threads still run are logged and the publisher is ended anyway, so
    // done follows even if a meter never answers.
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, [this] {
        for (MeterWorker* w : workers_)
            if (w->thread() && w->thread()->isRunning())
                Journal::error(QStringLiteral("[%1] did not end in time").arg(w->config().name));
        endPublisher();
    });
}

Collector::~Collector() {
    // A thread that ends within 100 ms is deleted. One still running is left, and so is its
    // worker, since a worker is deleted only once its thread has finished.
    for (QThread* t : threads_) {
        t->quit();
        // A thread still in a meter's wait is left to the end of the process.
        if (!t->wait(100))
            continue;
        delete t;
    }
    for (MeterWorker* w : workers_)
        if (!w->thread() || w->thread()->isFinished())
            delete w;
}

void Collector::start() {
    if (!config_.mqttHost.isEmpty()) {
        publisher_ = std::make_unique<MqttPublisher>(config_);
        // done can come from here once the publisher has finished. ok is false while any meter
        // thread is still counted.
        connect(publisher_.get(), &MqttPublisher::finished, this, [this] {
            publisherEnded_ = true;
            emit done(running_ == 0);
        });
        publisher_->start();
    }
    ArchivePlace place;
    place.file = config_.archiveFile;
    place.server = config_.archiveServer;
    // Every worker's place shares this spool folder under the data folder.
    place.spoolFolder = QDir(config_.dataFolder()).filePath(QStringLiteral("archive-waiting"));
    Journal::notice(
        QStringLiteral("collecting from %1 meters; archive %2%3")
            .arg(config_.meters.size())
            .arg(config_.archiveServer.isEmpty()
                     ? (config_.archiveFile.isEmpty() ? config_.dataFolder() + "/archive.sqlite"
                                                      : config_.archiveFile)
                     : config_.archiveServer)
            .arg(config_.mqttHost.isEmpty() ? QString()
                                            : QStringLiteral("; MQTT %1:%2, topics %3/...")
                                                  .arg(config_.mqttHost)
                                                  .arg(config_.mqttPort)
                                                  .arg(config_.topicPrefix)));
    for (const MeterConfig& meter : config_.meters) {
        // The worker gets no parent so it can be moved to its thread. All workers share the same
        // clock pointer.
        auto* worker = new MeterWorker(meter, place, clock_);
        auto* thread = new QThread;
        thread->setObjectName(QStringLiteral("meter ") + meter.name);
        worker->moveToThread(thread);
        // The thread's start runs MeterWorker::start on the new thread. The worker's finished
        // quits the thread, and the thread's finished reaches workerEnded on the collector's
        // thread.
        connect(thread, &QThread::started, worker, &MeterWorker::start);
        connect(worker, &MeterWorker::finished, thread, &QThread::quit);
        connect(thread, &QThread::finished, this, &Collector::workerEnded);
        // Without an MQTT host, readings and statuses are connected to nothing.
        if (publisher_) {
            connect(worker, &MeterWorker::reading, publisher_.get(),
                    &MqttPublisher::publishReading);
            connect(worker, &MeterWorker::statusChanged, publisher_.get(),
                    &MqttPublisher::setStatus);
        }
        workers_.append(worker);
        threads_.append(thread);
        ++running_;
        thread->start();
    }
}

void Collector::stop(int ms) {
    if (stopping_)
        return;
    stopping_ = true;
    stopMs_ = ms;
    Journal::notice(QStringLiteral("stopping"));
    for (MeterWorker* w : workers_) {
        w->requestStop();
        // requestStop is called directly from this thread, while finish is queued to run on the
        // worker's own thread.
        QMetaObject::invokeMethod(w, &MeterWorker::finish, Qt::QueuedConnection);
    }
    // Example: stop(8000) gives the meters 6000 ms, and later the broker 2000 ms.
    deadline_.start(ms - ms / kBrokerShare);
    // With no meter running, the publisher is ended at once instead of after the deadline.
    if (running_ == 0)
        endPublisher();
}

void Collector::workerEnded() {
    // Before stop, a meter thread that ends only lowers the count.
    --running_;
    if (stopping_ && running_ == 0) {
        deadline_.stop();
        endPublisher();
    }
}

void Collector::endPublisher() {
    // Acts once, whether reached from the deadline, from the last thread ending, or from stop.
    if (publisherEnded_ || publisherAsked_)
        return;
    publisherAsked_ = true;
    if (!publisher_) {
        // With no publisher, done is emitted directly. ok is false when the deadline got here with
        // threads still running.
        publisherEnded_ = true;
        emit done(running_ == 0);
        return;
    }
    // The meters' last statuses are queued to the publisher before their threads ended.
    QMetaObject::invokeMethod(
        publisher_.get(), [this] { publisher_->finish(stopMs_ / kBrokerShare); },
        Qt::QueuedConnection);
}
