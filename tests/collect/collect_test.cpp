// The collector against simulated meters on their own pseudo-terminals: several meters at once,
// a meter that vanishes and comes back behind the same stable name, a real MQTT broker stopped
// and started in the middle, and the program itself ended by SIGTERM.
#include "FreePort.h"
#include "TestClock.h"
#include "TestSettings.h"
#include "collect/Collector.h"
#include "collect/MqttPublisher.h"
#include "core/readings/ReadingValues.h"

#include <Meter.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <csignal>
#include <mosquitto.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

metersim::Profile profileWith(const QString& name, const QByteArray& serial) {
    metersim::Profile p = metersim::profile(name);
    p.serial = serial;
    return p;
}

struct Archived {
    qint64 item;
    QString kind, text;
    qint64 arrived;
};

// The archive, read straight from its tables.
class ArchiveFile {
public:
    explicit ArchiveFile(const QString& path) : name_("check-" + QString::number(++count_)) {
        db_ = QSqlDatabase::addDatabase("QSQLITE", name_);
        db_.setDatabaseName(path);
        db_.open();
    }
    ~ArchiveFile() {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    QList<Archived> lines(const QString& serial, const QString& kind) {
        QSqlQuery q(db_);
        q.prepare("SELECT i.id, i.kind, l.text, l.arrived FROM lines l JOIN items i ON i.id = "
                  "l.item_id JOIN meters m ON m.id = i.meter_id WHERE m.serial = ? AND i.kind = "
                  "? ORDER BY i.id, l.seq");
        q.addBindValue(serial);
        q.addBindValue(kind);
        q.exec();
        QList<Archived> out;
        while (q.next())
            out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toLongLong()});
        return out;
    }
    QStringList events(const QString& serial, const QString& event) {
        QSqlQuery q(db_);
        q.prepare("SELECT a.detail FROM audit a JOIN meters m ON m.id = a.meter_id WHERE "
                  "m.serial = ? AND a.event = ? ORDER BY a.id");
        q.addBindValue(serial);
        q.addBindValue(event);
        q.exec();
        QStringList out;
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }

private:
    static inline int count_ = 0;
    QString name_;
    QSqlDatabase db_;
};

bool accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// A mosquitto of the test's own on a free loopback port, keeping its sessions and queued
// messages in the scratch folder across a restart; killed at the end whatever happens.
class Broker {
public:
    explicit Broker(const QString& folder) : folder_(folder), port_(freePort()) {
        // Started as root, mosquitto saves its sessions as the user "mosquitto".
        QFile::setPermissions(folder_, QFileDevice::Permissions(0x7777));
        QFile conf(QDir(folder_).filePath("mosquitto.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(QStringLiteral("listener %1 127.0.0.1\nallow_anonymous true\npersistence "
                                  "true\npersistence_location %2/\n")
                       .arg(port_)
                       .arg(folder_)
                       .toUtf8());
    }
    ~Broker() {
        process_.kill();
        process_.waitForFinished(2000);
    }
    int port() const { return port_; }
    bool start() {
        process_.start(MOSQUITTO_PATH, {"-c", QDir(folder_).filePath("mosquitto.conf")});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            if (accepts(port_))
                return true;
            QTest::qWait(20);
        }
        return false;
    }
    // Cleanly: it saves what it holds and acknowledged.
    void stop() {
        process_.terminate();
        process_.waitForFinished(5000);
    }

private:
    QString folder_;
    int port_;
    QProcess process_;
};

struct Received {
    QString topic;
    QByteArray payload;
    bool retained;
};

// Takes every message under the prefix, QoS 1, in a session the broker keeps while it is away.
class Subscriber {
public:
    explicit Subscriber(int port) {
        mosq_ = mosquitto_new("telvio-test-subscriber", false, this);
        mosquitto_connect_callback_set(mosq_, [](mosquitto* m, void*, int rc) {
            if (rc == 0)
                mosquitto_subscribe(m, nullptr, "lab/#", 1);
        });
        mosquitto_subscribe_callback_set(mosq_, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<Subscriber*>(self)->subscribed_ = true;
        });
        mosquitto_message_callback_set(
            mosq_, [](mosquitto*, void* self, const mosquitto_message* m) {
                auto* s = static_cast<Subscriber*>(self);
                const std::lock_guard lock(s->mutex_);
                s->got_.append({QString::fromUtf8(m->topic),
                                QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                                m->retain});
            });
        mosquitto_reconnect_delay_set(mosq_, 1, 1, false);
        mosquitto_connect(mosq_, "127.0.0.1", port, 30);
        mosquitto_loop_start(mosq_);
    }
    ~Subscriber() {
        mosquitto_disconnect(mosq_);
        mosquitto_loop_stop(mosq_, false);
        mosquitto_destroy(mosq_);
    }
    bool subscribed() const { return subscribed_; }
    QList<Received> messages() {
        const std::lock_guard lock(mutex_);
        return got_;
    }
    QList<QJsonObject> readings(const QString& serial) {
        QList<QJsonObject> out;
        for (const Received& r : messages())
            if (r.topic == "lab/" + serial + "/reading")
                out.append(QJsonDocument::fromJson(r.payload).object());
        return out;
    }
    QString lastStatus(const QString& topic) {
        QString last;
        for (const Received& r : messages())
            if (r.topic == topic)
                last = QString::fromUtf8(r.payload);
        return last;
    }

private:
    mosquitto* mosq_;
    std::mutex mutex_;
    QList<Received> got_;
    std::atomic<bool> subscribed_{false};
};

bool waitFor(const std::function<bool()>& condition, int ms) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > ms)
            return false;
        QTest::qWait(20);
    }
    return true;
}

MeterConfig meterConfig(const QString& name, const QString& port, int read, bool listen = false) {
    MeterConfig m;
    m.name = name;
    m.port = port;
    m.readSeconds = read;
    m.listen = listen;
    return m;
}

} // namespace

class CollectTest : public QObject {
    Q_OBJECT
    TestSettings settings_;
    QTemporaryDir dir_;
    CollectConfig config_;

    // Ends the collector as SIGTERM does and waits for it.
    static bool stop(Collector& collector) {
        QSignalSpy done(&collector, &Collector::done);
        collector.stop(1800);
        return done.wait(3000) && done.first().first().toBool();
    }

private slots:
    void init() {
        config_ = CollectConfig();
        config_.archiveFile = dir_.filePath(
            QStringLiteral("data%1/archive.sqlite").arg(QTest::currentTestFunction()));
    }
    void initTestCase() {
        qRegisterMetaType<CollectedReading>();
        mosquitto_lib_init();
    }
    void cleanupTestCase() { mosquitto_lib_cleanup(); }

    // Three meters in one collector: two read every second on schedule (one downloads its log
    // at its time of day and erases it once it is archived), one is listened to. Every reading
    // asked for is archived, numbered without a gap; every printed line is archived as sent;
    // the end tells the listening meter to stop.
    void metersAreCollectedTogether() {
        metersim::Meter reader(profileWith("plain", "R0001"));
        metersim::Meter logger(profileWith("k50", "L0002"));
        metersim::Meter printer(profileWith("percent-log", "P0003"));
        QVERIFY(reader.start() && logger.start() && printer.start());
        TestClock clock;
        MeterConfig withLog = meterConfig("logger", logger.portPath(), 1);
        const QDateTime at = QDateTime::currentDateTime().addSecs(3600);
        withLog.logAt = QTime(at.time().hour(), at.time().minute());
        withLog.eraseAfterLog = true;
        // The wall clock shows a moment before the log's time.
        clock.setWallShift(
            QDateTime::currentDateTime().secsTo(QDateTime(at.date(), *withLog.logAt)) - 2);
        config_.meters = {meterConfig("reader", reader.portPath(), 1), withLog,
                          meterConfig("printer", printer.portPath(), 0, true)};
        const int logged = int(logger.logRecords().size());
        QVERIFY(logged > 0);
        Collector collector(config_, &clock);
        collector.start();
        QStringList printed;
        QVERIFY(waitFor([&] { return printer.count("?P\r") > 0; }, 5000));
        QTest::qWait(300);
        for (int n = 1; n <= 4; ++n) {
            const QByteArray line = QStringLiteral("01/03/2026 02:0%1:00 %2  7.0%1  1.41%1mS \r\n")
                                        .arg(n)
                                        .arg(n, 4, 10, QChar(u'0'))
                                        .toLatin1();
            printed.append(QString::fromLatin1(line).remove('\n'));
            printer.sendUnsolicited(line);
            QTest::qWait(150);
        }
        QVERIFY(waitFor([&] { return logger.count("?E") > 0 && reader.count("?D\r") >= 3; }, 6000));
        QVERIFY(waitFor(
            [&] { return logger.commandTimes("?D\r").last() > logger.commandTimes("?E").last(); },
            3000));
        QCOMPARE(printer.count("Z"), 0);
        QVERIFY(stop(collector));
        QVERIFY(printer.received().endsWith("Z"));

        ArchiveFile archive(config_.archiveFile);
        const QList<Archived> read = archive.lines("R0001", "real-time");
        QCOMPARE(read.size(), reader.count("?D\r"));
        for (int i = 0; i < read.size(); ++i)
            QVERIFY2(read[i].text.contains(QStringLiteral(" %1 ").arg(i + 1, 4)),
                     qPrintable(read[i].text));
        // On schedule: each request within 100 ms of its due time (the bench holds 50 ms).
        const QList<double> times = reader.commandTimes("?D\r");
        for (int i = 1; i < times.size(); ++i)
            QVERIFY2(qAbs(times[i] - times[0] - i) < 0.1,
                     qPrintable(QString::number(times[i] - times[0])));
        QCOMPARE(archive.lines("L0002", "log").size(), logged);
        QCOMPARE(logger.count("?E"), 1);
        QVERIFY(logger.logRecords().isEmpty());
        QCOMPARE(archive.events("L0002", "erased").size() +
                     archive.events("L0002", "log erased").size(),
                 1);
        QStringList listened;
        for (const Archived& a : archive.lines("P0003", "listen"))
            listened.append(a.text);
        QCOMPARE(listened.join("|").remove('\r'), printed.join("|").remove('\r'));
    }

    // A meter unplugged and plugged back (a new pseudo-terminal behind the same stable name) is
    // found again within seconds, its readings go on at their next due times, the gap is an
    // audit event, and nothing is archived for the readings it missed.
    void vanishedMeterIsFoundAgain() {
        QDir().mkpath(dir_.filePath("by-id"));
        const QString link = dir_.filePath("by-id/usb-Telvio_Meter_A5XK3RJT-if00-port0");
        metersim::Meter first(profileWith("plain", "V0001"));
        QVERIFY(first.start());
        QVERIFY(QFile::link(first.portPath(), link));
        config_.meters = {meterConfig("bench", link, 1)};
        Collector collector(config_);
        collector.start();
        QVERIFY(waitFor([&] { return first.count("?D\r") >= 2; }, 5000));
        first.vanish();
        QTest::qWait(1500);
        metersim::Meter second(profileWith("plain", "V0001"));
        QVERIFY(second.start());
        QFile::remove(link);
        QVERIFY(QFile::link(second.portPath(), link));
        QElapsedTimer back;
        back.start();
        QVERIFY(waitFor([&] { return second.count("?D\r") >= 2; }, 6000));
        QVERIFY2(back.elapsed() < 5000, qPrintable(QString::number(back.elapsed())));
        QVERIFY(stop(collector));

        ArchiveFile archive(config_.archiveFile);
        const QStringList gaps = archive.events("V0001", "meter lost");
        QCOMPARE(gaps.size(), 1);
        QVERIFY2(QRegularExpression("^meter lost at \\S+, back at \\S+$").match(gaps[0]).hasMatch(),
                 qPrintable(gaps[0]));
        const QList<Archived> lines = archive.lines("V0001", "real-time");
        QVERIFY(lines.size() <= first.count("?D\r") + second.count("?D\r"));
        QVERIFY(lines.size() >= first.count("?D\r") - 1 + second.count("?D\r"));
        QCOMPARE(lines.first().item == lines.last().item, false);
        // Every reading on the first run's grid of whole seconds.
        for (const Archived& a : lines) {
            const qint64 off = (a.arrived - lines.first().arrived) % 1000;
            QVERIFY2(qMin(off, 1000 - off) < 150, qPrintable(QString::number(off)));
        }
    }

    // A real broker, away when the collector starts, then stopped for a while in the middle
    // and started again: the subscriber (whose session the broker keeps) gets every reading of
    // every meter once, in order, sequence numbers without a gap, the values the chart's parser
    // finds in the archived line; the statuses end "offline".
    void brokerAwayLosesNothing() {
        QTemporaryDir scratch;
        Broker broker(scratch.path());
        QVERIFY(broker.start());
        Subscriber subscriber(broker.port());
        QVERIFY(waitFor([&] { return subscriber.subscribed(); }, 5000));
        broker.stop();
        metersim::Meter a(profileWith("plain", "M0001"));
        metersim::Meter b(profileWith("k50", "M0002"));
        QVERIFY(a.start() && b.start());
        config_.meters = {meterConfig("a", a.portPath(), 1), meterConfig("b", b.portPath(), 1)};
        config_.mqttHost = "127.0.0.1";
        config_.mqttPort = broker.port();
        config_.topicPrefix = "lab";
        config_.clientId = "collector-under-test";
        Collector collector(config_);
        collector.start();
        QVERIFY(waitFor([&] { return collector.publisher()->waiting() >= 2; }, 5000));
        QVERIFY(broker.start());
        QVERIFY(waitFor([&] { return subscriber.readings("M0002").size() >= 3; }, 6000));
        broker.stop();
        QTest::qWait(2500);
        QVERIFY(collector.publisher()->waiting() >= 4);
        QVERIFY(broker.start());
        QVERIFY(waitFor([&] { return collector.publisher()->waiting() == 0; }, 8000));
        QVERIFY(stop(collector));
        QVERIFY(waitFor(
            [&] {
                return subscriber.lastStatus("lab/collector/collector-under-test/status") ==
                       "offline";
            },
            3000));

        ArchiveFile archive(config_.archiveFile);
        for (const QString serial : {"M0001", "M0002"}) {
            const QList<Archived> lines = archive.lines(serial, "real-time");
            const QList<QJsonObject> got = subscriber.readings(serial);
            QStringList seqs;
            for (const Received& r : subscriber.messages())
                seqs << r.topic + (r.retained ? "(r)" : "") + "=" +
                            QString::number(
                                QJsonDocument::fromJson(r.payload)["sequence"].toInteger());
            QVERIFY2(got.size() == lines.size(), qPrintable(serial + ": " + seqs.join(",")));
            for (int i = 0; i < got.size(); ++i) {
                QCOMPARE(got[i]["sequence"].toInteger(), i + 1);
                const ReadingLine parsed = ReadingValues::parse(lines[i].text);
                QCOMPARE(got[i]["values"].toArray().size(), parsed.values.size());
                for (int v = 0; v < parsed.values.size(); ++v)
                    QCOMPARE(got[i]["values"][v]["value"].toDouble(), parsed.values[v].value);
            }
            QCOMPARE(subscriber.lastStatus("lab/" + serial + "/status"), "offline");
        }
    }

    // The program itself: a broken file is refused naming its line; --check opens no port; a
    // missing port is waited for and said once; SIGTERM ends every run within 2 s, the listening
    // meter told to stop; every line of standard error is one event with its priority.
    void programRunsUnattended() {
        metersim::Meter reader(profileWith("plain", "S0001"));
        metersim::Meter printer(profileWith("percent-log", "S0002"));
        QVERIFY(reader.start() && printer.start());
        const QString file = dir_.filePath("collect.ini");
        auto write = [&](const QString& text) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text.toUtf8());
        };
        write("[reader]\nport = " + reader.portPath() + "\nread = 0\n");
        QProcess check;
        check.start(TELVIO_COLLECT_PATH, {"--check", file});
        QVERIFY(check.waitForFinished(5000));
        QCOMPARE(check.exitCode(), 2);
        QVERIFY(check.readAllStandardError().startsWith((file + ":3: read takes").toUtf8()));
        check.start(TELVIO_COLLECT_PATH, {file});
        QVERIFY(check.waitForFinished(5000));
        QCOMPARE(check.exitCode(), 2);
        QVERIFY(
            check.readAllStandardError().startsWith(("<3>" + file + ":3: read takes").toUtf8()));

        write("[collect]\narchive = " + dir_.filePath("run/archive.sqlite") +
              "\n[reader]\nport = " + reader.portPath() +
              "\nread = 1\n[printer]\nport = " + printer.portPath() +
              "\nlisten = true\n[absent]\nport = " + dir_.filePath("no-such-port") +
              "\nread = 5\n");
        check.start(TELVIO_COLLECT_PATH, {"--check", file});
        QVERIFY(check.waitForFinished(5000));
        QCOMPARE(check.exitCode(), 0);
        QVERIFY(reader.received().isEmpty() && printer.received().isEmpty());

        QProcess run;
        run.start(TELVIO_COLLECT_PATH, {file});
        QByteArray err;
        QVERIFY(waitFor(
            [&] {
                err += run.readAllStandardError();
                return err.contains("[printer] CP600") && reader.count("?D\r") >= 1;
            },
            6000));
        QTest::qWait(1500);
        QCOMPARE(printer.count("Z"), 0);
        QElapsedTimer t;
        t.start();
        ::kill(pid_t(run.processId()), SIGTERM);
        QVERIFY(run.waitForFinished(3000));
        QVERIFY2(t.elapsed() < 2000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(printer.received().endsWith("Z"));
        err += run.readAllStandardError();
        const QStringList lines = QString::fromUtf8(err).split('\n', Qt::SkipEmptyParts);
        for (const QString& line : lines)
            QVERIFY2(QRegularExpression("^<[3-7]>\\S").match(line).hasMatch(), qPrintable(line));
        QCOMPARE(lines.filter("[absent] port").size(), 1);
        QVERIFY(lines.filter("[absent] port").first().startsWith("<4>"));
        QCOMPARE(lines.last(), "<5>stopped");
    }
};

QTEST_GUILESS_MAIN(CollectTest)
#include "collect_test.moc"
