/*
 * Publishes each collected reading to an MQTT broker through libmosquitto, with an on-disk
 * MqttQueue in between so readings outlast a broker outage or a restart. start() opens the queue
 * and creates the client, whose own thread connects and reconnects. Its connect, disconnect and
 * publish callbacks are queued back onto this object's thread, so the state here is only touched
 * from one thread. publishReading() appends to the queue, sendWaiting() hands up to kWindow of the
 * oldest messages to the client, and onPublished() removes them from the queue's front strictly in
 * order. finish() publishes the collector's retained "offline", and stop() tears the client down
 * and emits finished().
 */
#include "collect/MqttPublisher.h"

#include "collect/Journal.h"
#include "collect/ReadingMessage.h"

#include <QDir>
#include <QSysInfo>
#include <cstring>
#include <mosquitto.h>

namespace {
// Caps inFlight_ and is also set as libmosquitto's in-flight limit, so at most 20 queued readings
// are handed over before acknowledgements arrive.
constexpr int kWindow = 20;           // messages with the broker not acknowledged yet
constexpr int kKeepAlive = 30;        // seconds
constexpr int kSyncMs = 500;          // the queue's state written at most this often
// Used only while the client's thread is not running yet; once it runs, libmosquitto reconnects by
// itself.
constexpr int kConnectRetryMs = 2000; // until a first attempt gets going

// MOSQ_ERR_ERRNO means the cause is in errno, so the system's text is used instead of
// libmosquitto's.
QString describe(int rc) {
    return rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                : QString::fromUtf8(mosquitto_strerror(rc));
}
} // namespace

MqttPublisher::MqttPublisher(const CollectConfig& config, QObject* parent)
    : QObject(parent), config_(config),
      queue_(QDir(config.dataFolder()).filePath(QStringLiteral("mqtt-waiting")),
             config.queueLimit) {
    // Without a configured id, the host name is appended, so collectors on different hosts get
    // different ids.
    if (config_.clientId.isEmpty())
        config_.clientId = QStringLiteral("telvio-collect-") + QSysInfo::machineHostName();
    // The collector's own status topic, which is also the last-will topic set in start().
    collectorTopic_ = QStringLiteral("%1/collector/%2/status")
                          .arg(config_.topicPrefix, topicKey(config_.clientId, QString()));
    syncTimer_.setInterval(kSyncMs);
    // The queue's state is flushed at most every kSyncMs, not on every push or pop.
    connect(&syncTimer_, &QTimer::timeout, this, [this] { queue_.sync(); });
    finishTimer_.setSingleShot(true);
    connect(&finishTimer_, &QTimer::timeout, this, &MqttPublisher::stop);
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &MqttPublisher::tryConnect);
}

MqttPublisher::~MqttPublisher() {
    if (mosq_) {
        mosquitto_disconnect(mosq_);
        if (looping_)
            mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
    queue_.sync();
}

QByteArray MqttPublisher::topicOf(const QString& key, const char* leaf) const {
    return QStringLiteral("%1/%2/%3").arg(config_.topicPrefix, key, QLatin1String(leaf)).toUtf8();
}

void MqttPublisher::start() {
    QString error;
    if (!queue_.open(error))
        Journal::error(
            QStringLiteral("MQTT: %1; messages for the broker wait in memory").arg(error));
    else if (!queue_.isEmpty())
        Journal::notice(QStringLiteral("MQTT: %1 messages left waiting in %2")
                            .arg(queue_.size())
                            .arg(queue_.folder()));
    syncTimer_.start();
    // this becomes the callbacks' user data (self below); the session is a clean one.
    mosq_ = mosquitto_new(config_.clientId.toUtf8().constData(), true, this);
    if (!mosq_) {
        Journal::error(
            QStringLiteral("MQTT: no client could be made (%1)").arg(describe(MOSQ_ERR_ERRNO)));
        return;
    }
    mosquitto_int_option(mosq_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
    mosquitto_max_inflight_messages_set(mosq_, kWindow);
    // Reconnects after 1 s, then at most 5 s apart, with no exponential growth.
    mosquitto_reconnect_delay_set(mosq_, 1, 5, false);
    const QByteArray will = collectorTopic_.toUtf8();
    // The will is 7 bytes, "offline", QoS 1 and retained; the broker publishes it if the link ends
    // without a disconnect.
    mosquitto_will_set(mosq_, will.constData(), 7, "offline", 1, true);
    // libmosquitto's thread calls these; the work is done here, in order, on this thread.
    mosquitto_connect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
        auto* p = static_cast<MqttPublisher*>(self);
        // Queued, so onConnect runs later on this object's thread, in the order the events
        // arrived; rc is captured by value.
        QMetaObject::invokeMethod(
            p, [p, rc] { p->onConnect(rc); }, Qt::QueuedConnection);
    });
    mosquitto_disconnect_callback_set(mosq_, [](mosquitto*, void* self, int rc) {
        auto* p = static_cast<MqttPublisher*>(self);
        QMetaObject::invokeMethod(
            p, [p, rc] { p->onDisconnect(rc); }, Qt::QueuedConnection);
    });
    mosquitto_publish_callback_set(mosq_, [](mosquitto*, void* self, int mid) {
        auto* p = static_cast<MqttPublisher*>(self);
        QMetaObject::invokeMethod(
            p, [p, mid] { p->onPublished(mid); }, Qt::QueuedConnection);
    });
    tryConnect();
}

void MqttPublisher::tryConnect() {
    // When there is no client, or finish() was called, nothing is attempted, and this also ends
    // the retry chain.
    if (!mosq_ || finishing_)
        return;
    const int rc = mosquitto_connect_async(mosq_, config_.mqttHost.toUtf8().constData(),
                                           config_.mqttPort, kKeepAlive);
    if (rc != MOSQ_ERR_SUCCESS) {
        if (!awayTold_)
            Journal::warning(QStringLiteral("MQTT: the broker %1:%2 cannot be reached (%3); "
                                            "readings wait in %4 until it can")
                                 .arg(config_.mqttHost)
                                 .arg(config_.mqttPort)
                                 .arg(describe(rc), queue_.folder()));
        // awayTold_ keeps this to one warning per outage; a successful onConnect clears it.
        awayTold_ = true;
        // libmosquitto's thread only keeps a link it once began.
        connectTimer_.start(kConnectRetryMs);
        return;
    }
    // Its thread connects, and connects again after a loss, and keeps the link.
    if (const int loop = mosquitto_loop_start(mosq_); loop != MOSQ_ERR_SUCCESS)
        Journal::error(
            QStringLiteral("MQTT: the client's thread did not start (%1)").arg(describe(loop)));
    else
        looping_ = true;
}

void MqttPublisher::onConnect(int rc) {
    if (rc != 0) {
        if (!awayTold_)
            Journal::warning(
                QStringLiteral("MQTT: the broker %1:%2 refused the connection (%3); "
                               "readings wait in %4")
                    .arg(config_.mqttHost)
                    .arg(config_.mqttPort)
                    .arg(QString::fromUtf8(mosquitto_connack_string(rc)), queue_.folder()));
        awayTold_ = true;
        return;
    }
    connected_ = true;
    // The waiting count is shown only after an earlier connection or a reported outage.
    Journal::notice(everConnected_ || awayTold_
                        ? QStringLiteral("MQTT: connected to %1:%2; %3 messages waiting")
                              .arg(config_.mqttHost)
                              .arg(config_.mqttPort)
                              .arg(queue_.size())
                        : QStringLiteral("MQTT: connected to %1:%2")
                              .arg(config_.mqttHost)
                              .arg(config_.mqttPort));
    everConnected_ = true;
    awayTold_ = false;
    // Statuses are re-sent on every connection as retained messages, the collector's first; while
    // finishing, the collector stays "offline".
    sendStatus(QString(), finishing_ ? QStringLiteral("offline") : QStringLiteral("online"));
    for (auto it = statuses_.cbegin(); it != statuses_.cend(); ++it)
        sendStatus(it.key(), it.value());
    // inFlight_ is left as it is, so sendWaiting only adds messages after those already handed to
    // libmosquitto.
    sendWaiting();
}

void MqttPublisher::onDisconnect(int rc) {
    connected_ = false;
    // During finish() a drop is expected and goes unreported.
    if (finishing_)
        return;
    if (!awayTold_)
        Journal::warning(QStringLiteral("MQTT: the broker went away (%1); readings wait in %2")
                             .arg(describe(rc), queue_.folder()));
    awayTold_ = true;
}

void MqttPublisher::publishReading(const CollectedReading& reading) {
    const QString key = topicKey(reading.serial, reading.meter);
    // Each meter key has its own sequence, taken before the push and carried in the JSON payload.
    const qint64 sequence = queue_.nextSequence(key);
    queue_.push({topicOf(key, "reading"), ReadingMessage::json(reading, sequence)});
    // The push may have dropped the oldest messages at the queue limit; report() tells of that.
    report();
    sendWaiting();
}

void MqttPublisher::report() {
    // fullTold_ limits the full-queue warning to one, until sendWaiting finds the queue empty.
    if (const int dropped = queue_.takeDropped(); dropped > 0 && !fullTold_) {
        fullTold_ = true;
        Journal::warning(QStringLiteral("MQTT: the queue is full (%1 messages); the oldest are "
                                        "given up (the archive keeps them)")
                             .arg(config_.queueLimit));
    }
    if (const QString problem = queue_.takeProblem(); !problem.isEmpty())
        Journal::warning(QStringLiteral("MQTT: ") + problem);
}

void MqttPublisher::sendWaiting() {
    // Messages are addressed by index, since the first inFlight_ are already with libmosquitto.
    // For example, with 25 queued, the first pass hands over indexes 0 to 19 and stops at
    // inFlight_ 20.
    while (mosq_ && connected_ && inFlight_ < kWindow && inFlight_ < queue_.size()) {
        const auto message = queue_.at(inFlight_);
        if (!message) {
            // Unreadable, so it can never go; the archive has the reading.
            Journal::warning(QStringLiteral("MQTT: a waiting message cannot be read back from "
                                            "%1; it is given up")
                                 .arg(queue_.folder()));
            // Only the front can be removed, so an unreadable message is dropped only when nothing
            // before it is in flight.
            if (inFlight_ == 0)
                queue_.popFront();
            return;
        }
        int mid = 0;
        const int rc =
            mosquitto_publish(mosq_, &mid, message->topic.constData(), int(message->payload.size()),
                              message->payload.constData(), 1, false);
        // Not connected any more: libmosquitto keeps it and sends it once it is again.
        if (rc != MOSQ_ERR_SUCCESS && rc != MOSQ_ERR_NO_CONN) {
            Journal::warning(QStringLiteral("MQTT: a message was refused (%1); it is given up")
                                 .arg(describe(rc)));
            if (inFlight_ == 0)
                queue_.popFront();
            return;
        }
        // Recorded as unacknowledged under its mid, in queue order.
        readingMids_.insert(mid, false);
        inFlightMids_.append(mid);
        ++inFlight_;
    }
    if (queue_.isEmpty())
        fullTold_ = false;
}

void MqttPublisher::onPublished(int mid) {
    // The mid of the collector's "offline"; finishing waits for it as well as for the readings.
    if (mid == offlineMid_)
        offlineAcknowledged_ = true;
    // Status mids are not in readingMids_, so their acknowledgements change nothing here.
    if (readingMids_.contains(mid)) {
        // Acknowledgements are matched by mid. For example, with 5, 6 and 7 in flight and 6
        // acknowledged first, nothing leaves the queue; when 5 arrives, 5 and 6 leave and
        // inFlight_ drops by 2.
        readingMids_[mid] = true;
        // The broker acknowledges in order; the queue gives up only its front.
        while (!inFlightMids_.isEmpty() && readingMids_.value(inFlightMids_.first())) {
            readingMids_.remove(inFlightMids_.takeFirst());
            --inFlight_;
            queue_.popFront();
        }
        // Places freed in the window are filled at once.
        sendWaiting();
    }
    if (finishing_ && offlineAcknowledged_ && inFlight_ == 0)
        stop();
}

void MqttPublisher::setStatus(const QString& topic, const QString& status) {
    // Kept even while disconnected, so onConnect can send the latest status of each topic.
    statuses_.insert(topic, status);
    if (connected_)
        sendStatus(topic, status);
}

void MqttPublisher::sendStatus(const QString& topic, const QString& status) {
    if (!mosq_)
        return;
    // An empty topic means the collector itself.
    const QByteArray name = topic.isEmpty() ? collectorTopic_.toUtf8() : topicOf(topic, "status");
    const QByteArray text = status.toUtf8();
    int mid = 0;
    mosquitto_publish(mosq_, &mid, name.constData(), int(text.size()), text.constData(), 1, true);
    if (topic.isEmpty() && status == QLatin1String("offline"))
        offlineMid_ = mid;
}

void MqttPublisher::finish(int ms) {
    finishing_ = true;
    // Without a link nothing can be acknowledged, so it stops at once.
    if (!mosq_ || !connected_) {
        stop();
        return;
    }
    sendStatus(QString(), QStringLiteral("offline"));
    // stop() follows after ms at the latest, or earlier from onPublished once everything is
    // acknowledged; whatever remains stays in the queue.
    finishTimer_.start(ms);
}

void MqttPublisher::stop() {
    // Runs only after finish(), and only once, since both the timer and onPublished may call it.
    if (!finishing_ || stopped_)
        return;
    stopped_ = true;
    finishTimer_.stop();
    connectTimer_.stop();
    if (mosq_) {
        // Disconnecting first lets the client's thread end, because loop_stop without force waits
        // for it.
        mosquitto_disconnect(mosq_);
        if (looping_)
            mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
        mosq_ = nullptr;
    }
    connected_ = false;
    // A final sync, so the next start() finds in the queue what was left here.
    queue_.sync();
    if (queue_.size() > 0)
        Journal::notice(QStringLiteral("MQTT: %1 messages wait in %2 for the next start")
                            .arg(queue_.size())
                            .arg(queue_.folder()));
    emit finished();
}
