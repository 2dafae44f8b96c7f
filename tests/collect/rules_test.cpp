// The collector's rules on text and files: its configuration, the queue for the broker, the
// reading's message.
#include "collect/CollectConfig.h"
#include "collect/MqttQueue.h"
#include "collect/ReadingMessage.h"
#include "core/readings/ReadingValues.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kMeter = QStringLiteral("[a]\nport = /dev/ttyUSB0\nread = 10\n");

// The payload carries n as its sequence, so later checks can compare queue contents by number
// alone.
MqttQueue::Message message(int n) {
    return {"lab/A1/reading", QByteArray("{\"sequence\":") + QByteArray::number(n) + "}"};
}
// Payloads from front to back; an index that at() refuses gives an empty payload, which then shows
// up as a mismatch.
QList<QByteArray> payloads(const MqttQueue& q) {
    QList<QByteArray> out;
    for (int i = 0; i < q.size(); ++i)
        out.append(q.at(i).value_or(MqttQueue::Message{}).payload);
    return out;
}
} // namespace

class CollectRulesTest : public QObject {
    Q_OBJECT
private slots:
    // Each broken file is refused naming the line at fault (0: the file as a whole).
    void problemsNameTheLine_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read 0") << "[a]\nport = /dev/x\nread = 0\n" << 3 << "read takes 1 to 3600";
        QTest::newRow("read 2.5") << "[a]\nport = /dev/x\nread = 2.5\n" << 3 << "whole seconds";
        QTest::newRow("both") << "[a]\nport=/dev/x\nread=10\nlisten=true\n"
                              << 3 << "either reads or listens";
        QTest::newRow("idle") << "[a]\nport=/dev/x\n" << 1 << "nothing to do";
        QTest::newRow("no port") << "[a]\nread=10\n" << 1 << "has no port";
        QTest::newRow("log 25:00") << "[a]\nport=/dev/x\nlog=25:00\n" << 3 << "HH:MM";
        QTest::newRow("erase alone") << "[a]\nport=/dev/x\nread=5\nerase-after-log=true\n"
                                     << 4 << "needs a log time";
        QTest::newRow("unknown") << kMeter + "bogus=1\n" << 4 << "unknown key \"bogus\" in [a]";
        QTest::newRow("outside") << "port=/dev/x\n" << 1 << "before the first [section]";
        QTest::newRow("twice") << kMeter + "port=/dev/y\n" << 4 << "given at line 2";
        QTest::newRow("same port") << kMeter + "[b]\nport=/dev/ttyUSB0\nlisten=yes\n"
                                   << 4 << "as [a] at line 1";
        QTest::newRow("section twice") << kMeter + "[a]\n" << 4 << "begun at line 1";
        QTest::newRow("garbage") << "garbage\n" + kMeter << 1 << "neither a [section]";
        QTest::newRow("listen maybe") << "[a]\nport=/dev/x\nlisten=maybe\n" << 3 << "true or false";
        QTest::newRow("baud") << "[a]\nport=/dev/x\nbaud=fast\nread=3\n" << 3 << "baud takes";
        QTest::newRow("mqtt http") << "[collect]\nmqtt=http://x\n" + kMeter << 2 << "mqtt takes";
        QTest::newRow("mqtt tls") << "[collect]\nmqtt=mqtts://x:8883\n" + kMeter << 2 << "TLS";
        QTest::newRow("prefix") << "[collect]\ntopic-prefix=lab/#\n" + kMeter << 2
                                << "topic-prefix takes";
        QTest::newRow("queue") << "[collect]\nqueue-limit=0\n" + kMeter << 2 << "queue-limit";
        QTest::newRow("empty") << "; nothing\n" << 0 << "no meter";
    }
    void problemsNameTheLine() {
        QFETCH(QString, text);
        QFETCH(int, line);
        QFETCH(QString, reason);
        const auto r = CollectConfigReader::parse(text, "bench.ini");
        QVERIFY(!r.problems.isEmpty());
        const QString said = r.problems.first().text("bench.ini");
        QVERIFY2(said.startsWith(line ? QStringLiteral("bench.ini:%1: ").arg(line)
                                      : QStringLiteral("bench.ini: ")),
                 qPrintable(said));
        QVERIFY2(said.contains(reason), qPrintable(said));
    }

    void goodFileIsRead() {
        // Covers # and ; comments, text after a value, quotes around a value and a blank line; the
        // relative archive path is resolved against the folder of the file name given.
        const auto r = CollectConfigReader::parse(
            "# the bench\n[collect]\narchive = data/lab.sqlite  ; or a server\nmqtt = "
            "mqtt://broker.lab:1884\n"
            "topic-prefix = \"lab/telvio\"\n\n[incubator]  ; the warm room\nport = "
            "/dev/serial/by-id/usb-A\n"
            "baud = 1200\nread = 10\nlog = 2:00\nerase-after-log = true\n; listens\n[pilot]\n"
            "port = ttyUSB1\nlisten = true\n",
            "/etc/telvio/collect.ini");
        QVERIFY2(r.problems.isEmpty(), qPrintable(r.problems.value(0).reason));
        const CollectConfig& c = r.config;
        QCOMPARE(c.archiveFile, QStringLiteral("/etc/telvio/data/lab.sqlite"));
        QCOMPARE(c.dataFolder(), QStringLiteral("/etc/telvio/data"));
        QCOMPARE(c.mqttHost + ":" + QString::number(c.mqttPort), "broker.lab:1884");
        QCOMPARE(c.topicPrefix, "lab/telvio");
        QCOMPARE(c.meters.size(), 2);
        const MeterConfig& a = c.meters[0];
        QCOMPARE(a.name + a.port, "incubator/dev/serial/by-id/usb-A");
        QCOMPARE(QList<int>({a.baud, a.readSeconds, a.line}), QList<int>({1200, 10, 7}));
        QVERIFY(a.logAt == QTime(2, 0) && a.eraseAfterLog && !a.listen);
        // A listening meter has no read interval (0) and no log time.
        QVERIFY(c.meters[1].listen && !c.meters[1].logAt && c.meters[1].readSeconds == 0);
        // A server instead of the file.
        const auto s =
            CollectConfigReader::parse("[collect]\narchive = service=lab\n" + kMeter, "");
        QCOMPARE(s.config.archiveServer + "|" + s.config.archiveFile, "service=lab|");
    }

    // What waits for the broker survives a restart in order; what the broker had (and the
    // state said so) does not come back; sequence numbers go on; a message cut short by a kill
    // is no message.
    void queueKeepsOrderAcrossRestarts() {
        QTemporaryDir dir;
        {
            MqttQueue q(dir.path(), 100);
            QString error;
            QVERIFY(q.open(error));
            for (int n = 1; n <= 5; ++n)
                q.push(message(int(q.nextSequence("A1"))));
            q.popFront();
            q.popFront();
            // After sync the state records the first two as gone; the third pop comes after it, so
            // message 3 is back after the reopen.
            q.sync();
            q.popFront(); // not written to the state yet: sent again after a restart
        }
        QFile data(dir.filePath("readings.queue"));
        QVERIFY(data.open(QIODevice::Append));
        // A line cut off mid-payload at the end of the data file; reopening must ignore it.
        data.write("lab/A1/reading\t{\"seq");
        data.close();
        MqttQueue q(dir.path(), 100);
        QString error;
        QVERIFY(q.open(error));
        QCOMPARE(payloads(q),
                 QList<QByteArray>({message(3).payload, message(4).payload, message(5).payload}));
        // Numbering goes on from 6 although only three messages remain, while an unseen meter
        // starts at 1.
        QCOMPARE(q.nextSequence("A1"), 6);
        QCOMPARE(q.nextSequence("B2"), 1);
        q.push(message(6));
        // at(3) is the fourth entry: the new message goes behind the three restored ones.
        QCOMPARE(q.at(3)->payload, message(6).payload);
    }

    // Full: the oldest are given up and counted. A disk that takes nothing: the messages wait
    // in memory, in order, and that is said once.
    void queueBoundsAndFullDisk() {
        QTemporaryDir dir;
        // With a limit of 3, pushing 5 gives up messages 1 and 2, leaving 3 at the front.
        MqttQueue q(dir.path(), 3);
        QString error;
        QVERIFY(q.open(error));
        for (int n = 1; n <= 5; ++n)
            q.push(message(n));
        QCOMPARE(q.takeDropped(), 2);
        QCOMPARE(payloads(q).first(), message(3).payload);

        QTemporaryDir full;
        MqttQueue f(full.path(), 10);
        QVERIFY(f.open(error));
        // From now on every write finds the disk full.
        QVERIFY(QFile::link("/dev/full", full.filePath("readings.queue")));
        for (int n = 1; n <= 3; ++n)
            f.push(message(n));
        QVERIFY(f.takeProblem().contains("cannot be written"));
        // The problem is reported once: a second take is empty, and a further failing push raises
        // none.
        QVERIFY(f.takeProblem().isEmpty());
        f.push(message(4));
        QVERIFY(f.takeProblem().isEmpty());
        // Despite the failed writes, all four messages stay in memory in push order.
        QCOMPARE(payloads(f), QList<QByteArray>({message(1).payload, message(2).payload,
                                                 message(3).payload, message(4).payload}));
    }

    // The message carries what the chart's parser finds in the line as the workspace shows it,
    // the meter's own time, and the arrival with its offset.
    void readingMessage() {
        CollectedReading r{
            "bench",
            "CD200",
            "012345",
            "  1.413mS 25.0C 01/03/2026 02:00:00",
            "01/03/2026 02:00:00    1  1.413mS 25.0C",
            {},
            QDateTime(QDate(2026, 3, 1), QTime(2, 0, 0, 250), Qt::OffsetFromUTC, 3600)};
        const QJsonObject o = QJsonDocument::fromJson(ReadingMessage::json(r, 42)).object();
        QCOMPARE(o["arrived"].toString(), "2026-03-01T02:00:00.250+01:00");
        QCOMPARE(o["sequence"].toInteger(), 42);
        QCOMPARE(o["line"].toString(), r.received);
        QCOMPARE(o["serial"].toString() + o["model"].toString() + o["meter"].toString(),
                 "012345CD200bench");
        // The values are checked against the chart's parser run on the same shown line rather than
        // against fixed numbers; requiring at least two keeps the loop from passing with nothing
        // to compare.
        const ReadingLine parsed = ReadingValues::parse(r.shown);
        QCOMPARE(o["values"].toArray().size(), parsed.values.size());
        QVERIFY(parsed.values.size() >= 2);
        for (int i = 0; i < parsed.values.size(); ++i) {
            QCOMPARE(o["values"][i]["value"].toDouble(), parsed.values[i].value);
            QCOMPARE(o["values"][i]["unit"].toString(), parsed.values[i].unit);
        }
        QCOMPARE(o["meterTime"].toString(), parsed.time->toString(Qt::ISODate));
        // With no time in the shown line, meterTime comes out as JSON null.
        r.shown = "no time here";
        QVERIFY(QJsonDocument::fromJson(ReadingMessage::json(r, 1))["meterTime"].isNull());
        // -16200 s is -4.5 h, written as "-04:30", with milliseconds always present.
        QCOMPARE(ReadingMessage::timeWithOffset(
                     QDateTime(QDate(2026, 1, 2), QTime(3, 4), Qt::OffsetFromUTC, -16200)),
                 "2026-01-02T03:04:00.000-04:30");
    }
};

// Runs the tests with a core application, no widgets.
QTEST_GUILESS_MAIN(CollectRulesTest)
#include "rules_test.moc"
