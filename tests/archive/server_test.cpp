// The archive on a real PostgreSQL server, which the test command starts: many writers, the
// server going away in the middle of a run and coming back, the refusals a server can give, and
// a local archive moved onto it.
#include "TestClock.h"
#include "archive/ArchiveFixtures.h"
#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/archive/ArchiveVerifier.h"
#include "core/archive/ArchiveWriter.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <arpa/inet.h>
#include <atomic>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {
// The test server's connection with some of its words changed ("user=guard").
QString with(QString connection, const QString& word) {
    const QString key = word.section(u'=', 0, 0) + u'=';
    QStringList words = connection.split(u' ');
    for (QString& w : words)
        if (w.startsWith(key))
            w = word;
    if (!words.contains(word))
        words << word;
    return words.join(u' ');
}

ArchiveItem runHeading() {
    return ArchiveItem::heading(ArchiveKind::kRealTime, "ttyUSB0", "Cond",
                                QDateTime::currentDateTimeUtc());
}

// A run's lines as the archive holds them, in order.
QStringList runLines(ArchiveDatabase& db) {
    return column(db, "SELECT text FROM lines WHERE item_id = (SELECT MAX(id) FROM items WHERE "
                      "kind = 'real-time') ORDER BY seq");
}
} // namespace

class ServerTest : public QObject {
    Q_OBJECT
    QString server_;
private slots:
    void initTestCase() {
        server_ = qEnvironmentVariable("TELVIO_TEST_POSTGRESQL");
        if (server_.isEmpty())
            QSKIP("no PostgreSQL server for tests (scripts/test.sh starts one)");
    }

    // The same archive on a PostgreSQL server: tables made on first use, each record once, the
    // chain verifies and shows a changed line. The test command starts the server.
    void onAServer() {
        QVERIFY(emptyServer(server_));
        const QString server = server_;
        QString error;
        ArchiveDatabase db;
        QVERIFY2(db.openServer(server, error), qPrintable(error));
        QCOMPARE(scalar(db, "SELECT MAX(version) FROM schema_version").toInt(),
                 ArchiveDatabase::kSchemaVersion);
        ArchiveWriter writer(db, Attribution::current());
        ArchiveWriter::LogNews news;
        QVERIFY2(writer.archiveLog(kMeter, logOf({"1 a", "2 b"}), news, error), qPrintable(error));
        QVERIFY(writer.archiveLog(kMeter, logOf({"1 a", "2 b", "3 c"}), news, error));
        QCOMPARE(news.fresh, 1);
        qint64 run = 0;
        QVERIFY(writer.beginRun(kMeter,
                                ArchiveItem::heading(ArchiveKind::kListen, "ttyS0", {},
                                                     QDateTime::currentDateTimeUtc()),
                                run, error));
        QVERIFY(writer.appendRunLine(run, 0, "7.00 pH", 1000, error));
        QVERIFY(writer.endRun(run, QDateTime::currentDateTimeUtc(), error));
        QVERIFY(writer.addNote(run, "sample 3", error));
        QVERIFY(ArchiveVerifier::verify(db).ok);
        const auto records = ArchiveReader(db).records(kMeter.serial, {}, {}, error);
        QVERIFY(records && records->size() == 4);
        QVERIFY(QSqlQuery(db.db()).exec("UPDATE lines SET text = '3 d' WHERE text = '3 c'"));
        QCOMPARE(ArchiveVerifier::verify(db).badRow, 2);
    }

    // Writers in several threads (each its own connection, as several programs would be) on a
    // file and on a server: none waits forever, none is lost, the chain stays one chain, and the
    // same meter's log downloaded on two computers at once is stored once.
    void manyWriters() {
        QTemporaryDir dir;
        QVERIFY(emptyServer(server_));
        for (const QString& where : {dir.filePath("archive.sqlite"), server_}) {
            const auto open = [&](ArchiveDatabase& db, QString& error) {
                return where.endsWith(".sqlite") ? db.openFile(where, error)
                                                 : db.openServer(where, error);
            };
            std::atomic<int> written{0};
            const ArchiveMeter shared{"CP600", "SHARED", "1"};
            QStringList records;
            for (int r = 1; r <= 100; ++r)
                records << QString("%1 %2.0 mS").arg(r).arg(r);
            QStringList refused;
            std::mutex refusing;
            const auto writer = [&](int n) {
                ArchiveDatabase db;
                QString error;
                if (!open(db, error)) {
                    const std::lock_guard lock(refusing);
                    refused << error;
                    return;
                }
                ArchiveWriter w(db, Attribution::current());
                const ArchiveMeter meter{"CP600", QString("W%1").arg(n), "1"};
                for (int i = 0; i < 25; ++i) {
                    qint64 id = 0;
                    ArchiveWriter::LogNews news;
                    written +=
                        w.archiveItem(meter, logOf({QString("%1 %2").arg(n).arg(i)}), id, error);
                    written +=
                        w.archiveLog(shared, logOf(records.mid(0, 4 * (i + 1))), news, error);
                }
            };
            std::thread a(writer, 1), b(writer, 2);
            a.join();
            b.join();
            QVERIFY2(refused.isEmpty(), qPrintable(refused.join(" | ")));
            QCOMPARE(written.load(), 100);
            ArchiveDatabase db;
            QString error;
            QVERIFY(open(db, error));
            const auto verified = ArchiveVerifier::verify(db);
            QVERIFY2(verified.ok, qPrintable(ArchiveVerifier::describe(verified)));
            QCOMPARE(scalar(db, "SELECT COUNT(*) FROM items WHERE meter_id IN (SELECT id FROM "
                                "meters WHERE serial IN ('W1', 'W2'))")
                         .toInt(),
                     50);
            const auto archived = ArchiveReader(db).records("SHARED", {}, {}, error);
            QVERIFY(archived);
            QStringList texts;
            for (const auto& record : *archived)
                texts << record.text;
            QCOMPARE(texts, records);
        }
    }

    // The server stopped at once in the middle of a run, and started again half a minute later:
    // the run goes on, its lines wait on this computer (in a file, line by line), and then every
    // line is on the server once, in order, with the chain intact. What a killed program left
    // waiting is sent by the next.
    void serverAwayLosesNothing() {
        if (qEnvironmentVariable("TELVIO_TEST_POSTGRESQL_DIR").isEmpty())
            QSKIP("the test server cannot be stopped and started from here");
        QVERIFY(emptyServer(server_));
        QTemporaryDir dir;
        const QString waiting = dir.filePath("waiting");
        TestClock clock;
        ArchiveRecorder recorder(nullptr, waiting, &clock);
        recorder.setLocation(dir.filePath("local.sqlite"));
        recorder.setServer(server_);
        QSignalSpy messages(&recorder, &ArchiveRecorder::unavailable);
        QSignalSpy backlog(&recorder, &ArchiveRecorder::backlog);
        QSignalSpy caughtUp(&recorder, &ArchiveRecorder::caughtUp);
        QStringList sent;
        const auto line = [&](int i) {
            sent << QString("%1 %2.00 mS 25.0 C").arg(i).arg(i);
            recorder.runText(sent.last() + "\r\n", 1000 * i);
            clock.advance(1);
        };
        recorder.runStarted(kMeter, runHeading());
        for (int i = 0; i < 5; ++i)
            line(i);
        QVERIFY(serverControl("halt"));
        for (int i = 5; i < 15; ++i)
            line(i);
        recorder.logDownloaded(kMeter, logOf({"1 a", "2 b"}));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(recorder.waiting(), 2);
        QCOMPARE(backlog.last().first().toString(), "Archive server unreachable: 2 items waiting");
        QCOMPARE(QDir(waiting).entryList(QDir::Files).size(), 2);
        // Nothing has been archived on this computer instead: the lines wait for the server.
        QVERIFY(!QFile::exists(dir.filePath("local.sqlite")));
        QVERIFY(serverControl("resume"));
        clock.advance(30);
        recorder.retry();
        QCOMPARE(caughtUp.size(), 1);
        QCOMPARE(recorder.waiting(), 0);
        QCOMPARE(backlog.last().first().toString(), QString());
        for (int i = 15; i < 20; ++i)
            line(i);
        recorder.runEnded(QDateTime::currentDateTimeUtc());
        QCOMPARE(QDir(waiting).entryList(QDir::Files), QStringList());
        ArchiveDatabase db;
        QString error;
        QVERIFY2(db.openServer(server_, error), qPrintable(error));
        QCOMPARE(runLines(db), sent);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM lines WHERE item_id IN (SELECT id FROM items "
                            "WHERE kind = 'log')")
                     .toInt(),
                 2);
        QVERIFY(ArchiveVerifier::verify(db).ok);

        // Killed in a run while the server is away, once with the run begun on the server and
        // once before: the next program sends the lines and ends the run where they end.
        for (const bool begunThere : {true, false}) {
            sent.clear();
            {
                ArchiveRecorder killed(nullptr, waiting, &clock);
                killed.setServer(server_);
                if (!begunThere)
                    QVERIFY(serverControl("halt"));
                killed.runStarted(kMeter, runHeading());
                if (begunThere)
                    QVERIFY(serverControl("halt"));
                for (int i = 0; i < 3; ++i) {
                    sent << QString("%1 7.0%1 pH").arg(i);
                    killed.runText(sent.last() + "\r", 5000 + i);
                }
            }
            // The files are now those of an ended program.
            QDir folder(waiting);
            for (const QString& name : folder.entryList(QDir::Files))
                QVERIFY(folder.rename(name, name.section('.', 0, 0) + ".2147483646.waiting"));
            QVERIFY(serverControl("resume"));
            ArchiveRecorder next(nullptr, waiting, &clock);
            next.setServer(server_);
            // At its start, before it has anything of its own to archive.
            next.retry();
            QCOMPARE(folder.entryList(QDir::Files), QStringList());
            QCOMPARE(next.unarchivedInLog(kMeter, 2), 0);
            QVERIFY(db.openServer(server_, error));
            QCOMPARE(runLines(db), sent);
            QCOMPARE(scalar(db, "SELECT event FROM audit ORDER BY id DESC LIMIT 1").toString(),
                     ArchiveContent::kRunInterrupted);
            QVERIFY(ArchiveVerifier::verify(db).ok);
        }
    }

    // Each way a server can refuse is named in one message; the work goes on: what would be
    // archived waits, and a server whose archive is newer than the program gives way to the
    // archive on this computer.
    void refusalsNameTheCause() {
        QVERIFY(emptyServer(server_));
        // Something on a port that is not PostgreSQL: it answers, but not as a server would.
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        QVERIFY(bind(listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
                listen(listener, 4) == 0 &&
                getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
        std::thread web([listener] {
            for (int i = 0; i < 2; ++i) {
                const int peer = accept(listener, nullptr, nullptr);
                if (peer < 0)
                    return;
                const char reply[] = "HTTP/1.0 400 Bad Request\r\n\r\n";
                (void)!write(peer, reply, sizeof reply - 1);
                close(peer);
            }
        });
        const struct {
            QString connection, password, cause;
        } refusals[] = {
            {with(server_, "user=guard"), "wrong", "password authentication failed"},
            {with(server_, "dbname=nosuch"), {}, "database \"nosuch\" does not exist"},
            {with(with(server_, "user=visitor"), "dbname=telvio_locked"), "visitor",
             "permission denied"},
            {QString("postgresql://telvio@127.0.0.1:%1/telvio?sslmode=disable")
                 .arg(ntohs(address.sin_port)),
             {},
             "not a PostgreSQL server"},
        };
        for (const auto& refusal : refusals) {
            ArchiveDatabase db;
            QString error;
            QVERIFY(!db.openServer(refusal.connection, error, refusal.password));
            QVERIFY2(error.contains(refusal.cause), qPrintable(error));
        }
        shutdown(listener, SHUT_RDWR);
        close(listener);
        web.join();

        QTemporaryDir dir;
        TestClock clock;
        ArchiveRecorder recorder(nullptr, dir.filePath("waiting"), &clock);
        recorder.setLocation(dir.filePath("local.sqlite"));
        QSignalSpy messages(&recorder, &ArchiveRecorder::unavailable);
        QSignalSpy asked(&recorder, &ArchiveRecorder::passwordWanted);
        recorder.setServer(with(with(server_, "user=guard"), "dbname=telvio_guarded"));
        recorder.recordEvent(kMeter, "exported", "a");
        clock.advance(2);
        recorder.recordEvent(kMeter, "exported", "b");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().contains("no password supplied"));
        QCOMPARE(recorder.waiting(), 2);
        recorder.setPassword("secret");
        QCOMPARE(recorder.waiting(), 0);

        // A newer program's archive on the server: refused, and this computer's file is used.
        ArchiveDatabase db;
        QString error;
        QVERIFY(db.openServer(server_, error));
        QVERIFY(QSqlQuery(db.db()).exec("UPDATE schema_version SET version = 99"));
        recorder.setServer(server_);
        recorder.recordEvent(kMeter, "exported", "c");
        QCOMPARE(recorder.waiting(), 0);
        QVERIFY(messages.last().first().toString().contains("newer program"));
        ArchiveDatabase local;
        QVERIFY(local.openFile(dir.filePath("local.sqlite"), error));
        QCOMPARE(column(local, "SELECT detail FROM audit"), QStringList{"c"});
        QVERIFY(QSqlQuery(db.db()).exec("UPDATE schema_version SET version = 2"));
    }

    // A local archive pushed to the server: every item, line, note and event is there, with the
    // same people and times, the chain verifies on the server, and the records of a meter whose
    // log another computer archived there too are each there once. Pushing again adds nothing.
    void pushMovesTheArchive() {
        QVERIFY(emptyServer(server_));
        QTemporaryDir dir;
        const QString path = dir.filePath("local.sqlite");
        QStringList records;
        for (int r = 1; r <= 6; ++r)
            records << QString("%1 %2.0 mS").arg(r).arg(r);
        {
            ArchiveDatabase local;
            QString error;
            QVERIFY(local.openFile(path, error));
            ArchiveWriter writer(local, {"ana", "bench-2", "1.36"});
            ArchiveWriter::LogNews news;
            QVERIFY(writer.archiveLog(kMeter, logOf(records.mid(0, 3)), news, error));
            QVERIFY(writer.archiveLog(kMeter, logOf(records.mid(0, 5)), news, error));
            qint64 glp = 0, run = 0;
            ArchiveItem block = logOf({"Cal 1413 uS", "Cal 12.88 mS"});
            block.kind = ArchiveKind::kGlp;
            QVERIFY(writer.archiveItem(kMeter, block, glp, error));
            QVERIFY(writer.beginRun(kMeter,
                                    ArchiveItem::heading(ArchiveKind::kListen, "ttyS0", {},
                                                         QDateTime::currentDateTimeUtc()),
                                    run, error));
            QVERIFY(writer.appendRunLine(run, 0, "7.01 pH", 1000, error));
            QVERIFY(writer.appendRunLine(run, 1, "7.02 pH", 2000, error));
            QVERIFY(writer.endRun(run, QDateTime::currentDateTimeUtc(), error));
            QVERIFY(writer.addNote(glp, "buffer lot 42", error));
            QVERIFY(writer.recordEvent(kMeter, "exported", "/tmp/log.txt", error));
            // Another computer archives the same meter's log on the server meanwhile.
            ArchiveDatabase server;
            QVERIFY(server.openServer(server_, error));
            QVERIFY(ArchiveWriter(server, Attribution::current())
                        .archiveLog(kMeter, logOf(records), news, error));
        }
        const auto cli = [](const QStringList& args) {
            QProcess p;
            p.start(TELVIO_CLI_PATH, args);
            p.waitForFinished(20000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
        };
        const auto pushed = cli({"archive", "push", "--archive", path, "--to", server_});
        QCOMPARE(pushed.first, 0);
        QVERIFY2(pushed.second.contains("7 audit rows copied to the server, 0 were there"),
                 qPrintable(pushed.second));
        const auto again = cli({"archive", "push", "--archive", path, "--to", server_});
        QVERIFY2(again.second.contains("0 audit rows copied to the server, 7 were there"),
                 qPrintable(again.second));
        QCOMPARE(cli({"archive", "verify", "--archive-url", server_}).first, 0);

        ArchiveDatabase db;
        QString error;
        QVERIFY(db.openServer(server_, error));
        const auto archived = ArchiveReader(db).records(kMeter.serial, {}, {}, error);
        QVERIFY(archived);
        QStringList texts;
        for (const auto& record : *archived)
            if (record.arrived < 0 && record.text.at(0).isDigit())
                texts << record.text;
        QCOMPARE(texts, records);
        QCOMPARE(column(db, "SELECT DISTINCT user_name FROM audit WHERE origin IS NOT NULL"),
                 QStringList{"ana"});
        QCOMPARE(column(db, "SELECT text FROM notes"), QStringList{"buffer lot 42"});
        QCOMPARE(column(db, "SELECT text FROM lines WHERE item_id = (SELECT id FROM items WHERE "
                            "kind = 'listen') ORDER BY seq"),
                 (QStringList{"7.01 pH", "7.02 pH"}));
        QCOMPARE(column(db, "SELECT text FROM lines WHERE item_id = (SELECT id FROM items WHERE "
                            "kind = 'glp')"),
                 (QStringList{"Cal 1413 uS", "Cal 12.88 mS"}));
    }
};

QTEST_GUILESS_MAIN(ServerTest)
#include "server_test.moc"
