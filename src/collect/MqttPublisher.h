#pragma once

#include "collect/CollectConfig.h"
#include "collect/CollectedReading.h"
#include "collect/MqttQueue.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>

struct mosquitto;

// Hands each reading to the MQTT broker as one JSON message (QoS 1) and keeps every meter's
// retained status; the collector's own status has the last will "offline". Every reading goes
// through the on-disk queue and leaves it when the broker has acknowledged it, so a broker that
// is away or restarted loses none, and they arrive in order. The broker is talked to on
// libmosquitto's own thread (which connects and reconnects); what it reports comes back here as
// queued calls, so nothing here waits for the broker.
class MqttPublisher : public QObject {
    Q_OBJECT
public:
    explicit MqttPublisher(const CollectConfig& config, QObject* parent = nullptr);
    ~MqttPublisher() override;

    // Opens the queue (taking over what an earlier run left) and begins to connect.
    void start();
    void publishReading(const CollectedReading& reading);
    // topic: the meter's serial number (or its name); status: online, lost or offline.
    void setStatus(const QString& topic, const QString& status);
    // The collector's status "offline"; then waits up to ms for the broker to acknowledge what
    // is with it, and disconnects. finished() follows.
    void finish(int ms);
    int waiting() const { return queue_.size(); }
    bool connected() const { return connected_; }

signals:
    void finished();

private:
    void onConnect(int rc);
    void onDisconnect(int rc);
    void onPublished(int mid);
    void sendWaiting();
    void sendStatus(const QString& topic, const QString& status);
    void report();
    QByteArray topicOf(const QString& key, const char* leaf) const;
    void stop();
    // Until a first connection attempt gets going, tried again every few seconds.
    void tryConnect();

    CollectConfig config_;
    MqttQueue queue_;
    mosquitto* mosq_ = nullptr;
    bool connected_ = false;
    bool everConnected_ = false;
    bool awayTold_ = false;
    bool finishing_ = false;
    bool stopped_ = false;
    bool fullTold_ = false;
    int offlineMid_ = -1;
    bool offlineAcknowledged_ = false;
    int inFlight_ = 0;             // of the queue's oldest messages, handed to libmosquitto
    QHash<int, bool> readingMids_; // message id -> acknowledged
    QList<int> inFlightMids_;      // in the queue's order
    QHash<QString, QString> statuses_;
    QTimer syncTimer_, finishTimer_, connectTimer_;
    bool looping_ = false; // libmosquitto's thread runs
    QString collectorTopic_;
};
