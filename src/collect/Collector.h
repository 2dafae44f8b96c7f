#pragma once

#include "collect/CollectConfig.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <memory>

class Clock;
class MeterWorker;
class MqttPublisher;
class QThread;

// Every meter of the configuration, each on a thread of its own, and the broker they publish
// to. stop() ends every run as Stop ends it and then the broker's link; done() follows within
// the time given, however the meters answer.
class Collector : public QObject {
    Q_OBJECT
public:
    // clock: the meters' (the system's when none).
    explicit Collector(const CollectConfig& config, Clock* clock = nullptr,
                       QObject* parent = nullptr);
    ~Collector() override;

    void start();
    void stop(int ms);
    MqttPublisher* publisher() const { return publisher_.get(); }

signals:
    // ok: every meter ended in time.
    void done(bool ok);

private:
    void workerEnded();
    void endPublisher();

    CollectConfig config_;
    Clock* clock_;
    std::unique_ptr<MqttPublisher> publisher_;
    QList<MeterWorker*> workers_;
    QList<QThread*> threads_;
    int running_ = 0;
    bool stopping_ = false;
    bool publisherEnded_ = false;
    bool publisherAsked_ = false;
    QTimer deadline_;
    int stopMs_ = 0;
};
