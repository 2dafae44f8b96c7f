// telvio-collect with 16 simulated meters reading every second, a broker of its own stopped in
// the middle and started again, and one meter unplugged and plugged back behind its stable name:
// how closely readings keep to their due times, what the collector costs, how soon the meter is
// found again, and whether the subscriber got every reading in order.
//   bench_collect [SECONDS [BROKER_AWAY_SECONDS]]   (default 300 and 60)
#include "FreePort.h"

#include <Meter.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Even-numbered meters run the plain profile and odd-numbered ones run k50.
constexpr int kMeters = 16;

void result(const char* figure, double measured, const char* unit, double target) {
    // One figure per line as RESULT, name, measured value, unit and target. Output is flushed at
    // once, so each line is already written if the program stops later.
    std::printf("RESULT %s %.2f %s %.2f\n", figure, measured, unit, target);
    std::fflush(stdout);
}

void sleepMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

// CPU seconds (user + system) and peak resident memory (MB) of a process.
double cpuSeconds(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // The text after ')' begins at the state field, so indices 11 and 12 are utime and stime. Both
    // are in clock ticks, divided by ticks per second.
    const QList<QByteArray> fields = f.readAll().split(')').value(1).trimmed().split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           double(sysconf(_SC_CLK_TCK));
}
double peakMb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

struct Subscriber {
    // The message callback fills sequences on mosquitto's network thread and main reads them at
    // the end, so both lock this mutex.
    std::mutex mutex;
    std::map<QString, std::vector<qint64>> sequences; // serial -> in arrival order
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 300;
    const int away = argc > 2 ? std::atoi(argv[2]) : 60;
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const int port = freePort();
    {
        QFile conf(dir.filePath("mosquitto.conf"));
        conf.open(QIODevice::WriteOnly);
        // Persistence is on with its location in the temporary folder, so what the broker holds is
        // saved on stop and read back on restart. The listener is bound to loopback on a free
        // port.
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence "
                                  "true\npersistence_location %2/\n")
                       .arg(port)
                       .arg(dir.path())
                       .toUtf8());
    }
    QProcess broker;
    auto startBroker = [&] {
        broker.start("/usr/sbin/mosquitto", {"-c", dir.filePath("mosquitto.conf")});
        broker.waitForStarted();
        // A fixed 300 ms after the process starts, giving the broker time to open its listener
        // before clients connect.
        sleepMs(300);
    };
    startBroker();

    mosquitto_lib_init();
    Subscriber got;
    // With clean_session false and a fixed client id, the broker keeps this client's subscription
    // and its QoS 1 messages across disconnections.
    mosquitto* sub = mosquitto_new("bench-subscriber", false, &got);
    mosquitto_connect_callback_set(sub, [](mosquitto* m, void*, int rc) {
        // Subscribes again on every successful connect, including each reconnect after the broker
        // restarts.
        if (rc == 0)
            mosquitto_subscribe(m, nullptr, "bench/+/reading", 1);
    });
    mosquitto_message_callback_set(sub, [](mosquitto*, void* self, const mosquitto_message* m) {
        auto* s = static_cast<Subscriber*>(self);
        const QJsonObject o =
            QJsonDocument::fromJson(QByteArray(static_cast<const char*>(m->payload), m->payloadlen))
                .object();
        const std::lock_guard lock(s->mutex);
        s->sequences[o["serial"].toString()].push_back(o["sequence"].toInteger());
    });
    // Reconnect attempts every 1 s without backoff, so the subscriber returns within about a
    // second of the broker.
    mosquitto_reconnect_delay_set(sub, 1, 1, false);
    mosquitto_connect(sub, "127.0.0.1", port, 30);
    // From here the network loop runs on its own thread and reconnects by itself; both callbacks
    // above run on that thread.
    mosquitto_loop_start(sub);
    sleepMs(300);

    std::vector<std::unique_ptr<metersim::Meter>> meters;
    QString ini = QStringLiteral("[collect]\narchive = %1\nmqtt = mqtt://127.0.0.1:%2\n"
                                 "topic-prefix = bench\n")
                      .arg(dir.filePath("data/archive.sqlite"))
                      .arg(port);
    QDir().mkpath(dir.filePath("by-id"));
    const QString link = dir.filePath("by-id/usb-Bench_Meter_00-if00-port0");
    for (int i = 0; i < kMeters; ++i) {
        metersim::Profile p = metersim::profile(i % 2 ? "k50" : "plain");
        p.serial = QStringLiteral("B%1").arg(i, 5, 10, QChar(u'0')).toLatin1();
        meters.push_back(std::make_unique<metersim::Meter>(p));
        if (!meters.back()->start())
            return 1;
        QString path = meters.back()->portPath();
        // Meter 0 is given to the collector through a symbolic link in by-id instead of its
        // pseudo-terminal path. The replug later points the same link at a new port.
        if (i == 0) {
            QFile::link(path, link);
            path = link;
        }
        // read = 1 for every meter, matching the one-second grid the offsets are measured against
        // below.
        ini += QStringLiteral("[m%1]\nport = %2\nread = 1\n").arg(i).arg(path);
    }
    QFile conf(dir.filePath("collect.ini"));
    conf.open(QIODevice::WriteOnly);
    conf.write(ini.toUtf8());
    conf.close();

    QProcess collector;
    collector.setStandardErrorFile(dir.filePath("collect.log"));
    QElapsedTimer clock;
    collector.start(TELVIO_COLLECT_PATH, {conf.fileName()});
    if (!collector.waitForStarted())
        return 1;
    // The clock starts once the process is running, so the phase times below count from there.
    clock.start();
    const qint64 pid = collector.processId();

    // The broker away from a third of the run on; the replug at two thirds.
    const int brokerDown = seconds / 3, replugAt = 2 * seconds / 3;
    bool brokerStopped = false, brokerBack = false, replugged = false;
    std::unique_ptr<metersim::Meter> returned;
    double replugSeconds = -1;
    QElapsedTimer sinceReplug;
    // Polls every 20 ms. Each phase fires once, guarded by its flag, at the first poll at or past
    // its whole-second time.
    while (clock.elapsed() < seconds * 1000LL) {
        const qint64 t = clock.elapsed() / 1000;
        if (!brokerStopped && t >= brokerDown) {
            broker.terminate();
            broker.waitForFinished(5000);
            brokerStopped = true;
        }
        if (brokerStopped && !brokerBack && t >= brokerDown + away) {
            startBroker();
            brokerBack = true;
        }
        if (!replugged && t >= replugAt) {
            // The old meter vanishes and 2 s pass with nothing behind the link. Then a new meter
            // with the same profile, serial included, gets a new port, and the link is replaced to
            // point at it.
            meters[0]->vanish();
            sleepMs(2000);
            returned = std::make_unique<metersim::Meter>(meters[0]->profile());
            returned->start();
            QFile::remove(link);
            QFile::link(returned->portPath(), link);
            sinceReplug.start();
            replugged = true;
        }
        // Replug time runs from relinking to the first ?D the new meter receives, so the 2 s
        // absence is not included.
        if (returned && replugSeconds < 0 && returned->count("?D\r") > 0)
            replugSeconds = double(sinceReplug.elapsed()) / 1000;
        sleepMs(20);
    }
    // CPU time and peak memory are read while the collector still runs, before SIGTERM ends it
    // along with its /proc entry.
    const double cpu = cpuSeconds(pid);
    const double wall = double(clock.elapsed()) / 1000;
    const double memory = peakMb(pid);
    QElapsedTimer stopping;
    stopping.start();
    ::kill(pid_t(pid), SIGTERM);
    collector.waitForFinished(5000);
    const double stopMs = double(stopping.elapsed());

    // Every meter's requests against its grid of whole seconds from its first.
    double worst = 0;
    std::vector<double> offsets;
    long long missing = 0, answered = 0;
    for (int i = 0; i < kMeters; ++i) {
        // Meter 0 and its replacement are measured on separate grids, each from its own first
        // request.
        std::vector<metersim::Meter*> parts{meters[size_t(i)].get()};
        if (i == 0 && returned)
            parts.push_back(returned.get());
        for (metersim::Meter* m : parts) {
            const QList<double> times = m->commandTimes("?D\r");
            answered += times.size();
            if (times.isEmpty())
                continue;
            for (double t : times) {
                // The offset is the distance from the nearest whole second after the first
                // request: 3.012 s gives 12 ms, and 2.990 s gives 10 ms.
                const double off = t - times.first();
                offsets.push_back(std::abs(off - std::round(off)));
                worst = std::max(worst, offsets.back());
            }
            if (i != 0)
                missing += std::llround(times.last() - times.first()) + 1 - times.size();
        }
    }
    // Everything the broker acknowledged reaches the subscriber; give it a moment.
    sleepMs(3000);
    long long received = 0, gaps = 0, disorder = 0, twice = 0;
    {
        const std::lock_guard lock(got.mutex);
        for (const auto& [serial, seqs] : got.sequences) {
            std::set<qint64> seen;
            qint64 last = 0;
            for (qint64 s : seqs) {
                // A repeated number counts as a duplicate and is not checked for order.
                if (!seen.insert(s).second) {
                    ++twice;
                    continue;
                }
                // Out of order means lower than the highest number seen earlier for that serial.
                if (s < last)
                    ++disorder;
                last = std::max(last, s);
            }
            received += qint64(seen.size());
            // Gaps are the highest number minus the distinct count: {1,2,4} gives 4 − 3 = 1. This
            // equals the missing numbers only when a serial's sequence starts at 1.
            gaps += (seen.empty() ? 0 : *seen.rbegin()) - qint64(seen.size());
        }
    }
    std::printf("%d meters, %d s, broker away %d s from %d s, replug at %d s\n", kMeters, seconds,
                away, brokerDown, replugAt);
    std::sort(offsets.begin(), offsets.end());
    // Late means more than 50 ms from the grid.
    const auto late =
        std::count_if(offsets.begin(), offsets.end(), [](double o) { return o > 0.05; });
    result("collect_reading_offset_max", worst * 1000, "ms", 50);
    result("collect_reading_offset_p99",
           offsets.empty() ? -1 : offsets[offsets.size() * 99 / 100] * 1000, "ms", 50);
    result("collect_readings_over_50ms", double(late), "readings", 0);
    result("collect_readings_missing", double(missing), "readings", 0);
    // Percent of one core: 6 CPU seconds over 300 s of wall time gives 2 %.
    result("collect_cpu", 100 * cpu / wall, "%core", 5);
    result("collect_peak_memory", memory, "MB", 60);
    result("collect_replug_to_reading", replugSeconds, "s", 5);
    result("collect_stop", stopMs, "ms", 2000);
    // Every ?D the meters received, both parts of meter 0 included, minus the distinct readings
    // the subscriber got.
    result("mqtt_readings_not_received", double(answered - received), "messages", 0);
    result("mqtt_sequence_gaps", double(gaps), "messages", 0);
    result("mqtt_out_of_order", double(disorder), "messages", 0);
    result("mqtt_duplicates", double(twice), "messages", 0);
    mosquitto_disconnect(sub);
    // With force false this waits for the network thread to end, which the disconnect above lets
    // it do.
    mosquitto_loop_stop(sub, false);
    mosquitto_destroy(sub);
    mosquitto_lib_cleanup();
    broker.terminate();
    broker.waitForFinished(5000);
    // The figures never change the exit status here; they are judged from the RESULT lines.
    return 0;
}
