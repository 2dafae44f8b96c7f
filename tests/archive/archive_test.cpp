// The archive on a real SQLite file: which records of a download are new, the audit chain that
// shows any change, runs archived line by line, and an archive that cannot be written.
#include "PromptRecorder.h"
#include "QuickLine.h"
#include "archive/ArchiveFixtures.h"
#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/archive/ArchiveVerifier.h"
#include "core/archive/NewRecords.h"
#include "core/session/MeterSession.h"

#include <Meter.h>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

namespace {
// The rule as it reads: the longest start of the download that equals the end of the archive.
qsizetype naiveArchived(const QStringList& archived, const QStringList& download) {
    for (qsizetype k = std::min(archived.size(), download.size()); k > 0; --k)
        if (download.mid(0, k) == archived.mid(archived.size() - k))
            return k;
    return 0;
}

QStringList randomLines(QRandomGenerator& random, int most) {
    QStringList lines;
    for (int i = int(random.bounded(most + 1)); i > 0; --i)
        lines << QString(QChar(u'a' + random.bounded(3)));
    return lines;
}

} // namespace

class ArchiveTest : public QObject {
    Q_OBJECT
private slots:
    void newRecordsFollowTheRule() {
        QRandomGenerator random(7);
        for (int i = 0; i < 3000; ++i) {
            const QStringList archived = randomLines(random, 8), download = randomLines(random, 8);
            QCOMPARE(NewRecords::alreadyArchived(archived, download),
                     naiveArchived(archived, download));
            // A start of the archived log is no news.
            const auto start = archived.mid(0, random.bounded(archived.size() + 1));
            const NewRecords::Split split = NewRecords::split(archived, start);
            QVERIFY(split.kept == archived.size() && split.firstNew == start.size());
        }
    }

    // Against the simulated meter: a download archives its records; 12 more on the meter and the
    // next download archives exactly those 12, and the archive's log of the meter is the meter's
    // log. After an erase everything is new; equal records in one download are both kept.
    void eachRecordOnce() {
        QTemporaryDir dir;
        TestClock clock;
        QuickLine line{clock};
        PromptRecorder prompts;
        metersim::Meter meter{metersim::profile("plain")};
        MeterSession session{line, clock, prompts};
        QVERIFY(meter.start() && session.open(meter.portPath(), 9600) == 0);
        QVERIFY(session.queryStatus().identity.known());
        ArchiveRecorder recorder(nullptr, dir.filePath("waiting"));
        recorder.setLocation(dir.filePath("archive.sqlite"));
        const auto download = [&] {
            const auto result = session.downloadLog();
            const auto news = recorder.logDownloaded(
                kMeter, ArchiveItem::block(ArchiveKind::kLog, "ttyUSB0", QString(), result.text,
                                           QDateTime::currentDateTimeUtc()));
            return QList<int>{news.archived, news.total, news.fresh};
        };
        QList<QByteArray> log = metersim::Meter::generateLog(meter.profile(), 900);
        meter.setLogRecords(log);
        QCOMPARE(download(), QList<int>({1, 900, 900}));
        log += metersim::Meter::generateLog(meter.profile(), 912).mid(900);
        meter.setLogRecords(log);
        QCOMPARE(download(), QList<int>({1, 912, 12}));
        QCOMPARE(download(), QList<int>({1, 912, 0}));
        QCOMPARE(recorder.unarchivedInLog(kMeter, 915), 3);
        // A download stopped early, and an empty one, add nothing and leave the log whole.
        for (const int stoppedAt : {100, 0}) {
            ArchiveItem stopped = logOf(ArchiveItem::linesOf(session.downloadLog().text));
            stopped.lines = stopped.lines.mid(0, stoppedAt);
            QCOMPARE(recorder.logDownloaded(kMeter, stopped).fresh, 0);
        }
        QCOMPARE(download(), QList<int>({1, 912, 0}));

        ArchiveDatabase& db = *recorder.database();
        ArchiveWriter writer(db, Attribution::current());
        QStringList archived;
        QString error;
        QVERIFY(writer.archivedLog(1, archived, error));
        QCOMPARE(archived, ArchiveItem::linesOf(session.downloadLog().text));

        recorder.logErased(kMeter);
        QCOMPARE(recorder.unarchivedInLog(kMeter, 912), 912);
        meter.setLogRecords({log[0], log[0], log[1]});
        QCOMPARE(download(), QList<int>({1, 3, 3}));
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM lines").toInt(), 915);
        QVERIFY(ArchiveVerifier::verify(db).ok);
    }

    // Every archived line, and every audit row, is covered by the chain: one changed byte
    // anywhere names the audit row of its item; a row taken out names the row after it.
    void anyChangeBreaksTheChain() {
        QTemporaryDir dir;
        ArchiveRecorder recorder(nullptr, dir.filePath("waiting"));
        recorder.setLocation(dir.filePath("archive.sqlite"));
        recorder.logDownloaded(kMeter, logOf({"1 12.0 mS", "2 12.1 mS"}));
        recorder.blockFetched(kMeter, ArchiveItem::block(ArchiveKind::kGlp, "ttyUSB0", {},
                                                         "Cal 1\nCal 2\n", QDateTime()));
        recorder.runStarted(kMeter, ArchiveItem::heading(ArchiveKind::kListen, "ttyUSB0", {},
                                                         QDateTime::currentDateTimeUtc()));
        recorder.runText("7.00 pH\r\n7.01 pH\r\n", 1000);
        recorder.runEnded(QDateTime::currentDateTimeUtc());
        ArchiveDatabase& db = *recorder.database();
        QString error;
        QVERIFY(ArchiveWriter(db, Attribution::current()).addNote(1, "sample 17", error));
        QCOMPARE(ArchiveVerifier::verify(db).rows, 5);

        QSqlQuery lines(db.db());
        QVERIFY(lines.exec("SELECT item_id, seq, text FROM lines"));
        int checked = 0;
        while (lines.next()) {
            const qint64 item = lines.value(0).toLongLong();
            const QString seq = lines.value(1).toString(), text = lines.value(2).toString();
            QVERIFY(!text.isEmpty());
            QString changed = text;
            changed[0] = QChar(changed[0].unicode() ^ 1);
            const auto set = [&](const QString& value) {
                QSqlQuery u(db.db());
                u.prepare("UPDATE lines SET text = ? WHERE item_id = ? AND seq = ?");
                u.addBindValue(value);
                u.addBindValue(item);
                u.addBindValue(seq);
                return u.exec();
            };
            QVERIFY(set(changed));
            const auto broken = ArchiveVerifier::verify(db);
            const qint64 row =
                scalar(db, QString("SELECT id FROM audit WHERE item_id = %1 AND "
                                   "event IN ('%2', '%3')")
                               .arg(item)
                               .arg(ArchiveContent::kArchived, ArchiveContent::kRunEnded))
                    .toLongLong();
            QVERIFY(!broken.ok && row > 0);
            QCOMPARE(broken.badRow, row);
            QVERIFY(set(text) && ArchiveVerifier::verify(db).ok);
            ++checked;
        }
        QCOMPARE(checked, 6);

        QSqlQuery q(db.db());
        // Each break is found, the later segments checked from their own start.
        QVERIFY(q.exec("UPDATE audit SET detail = 'x' WHERE id IN (2, 4)"));
        QCOMPARE(ArchiveVerifier::verify(db).badRows, QList<qint64>({2, 4}));
        QVERIFY(q.exec("UPDATE audit SET detail = 'glp: 2 lines' WHERE id = 2"));
        QCOMPARE(ArchiveVerifier::verify(db).badRow, 4);
        QVERIFY(q.exec("DELETE FROM audit WHERE id = 4"));
        const auto gap = ArchiveVerifier::verify(db);
        QCOMPARE(gap.badRow, 5);
        QCOMPARE(ArchiveVerifier::describe(gap),
                 "The audit trail breaks at row 5: a row before it is missing, added or changed.");
    }

    // A run's lines are in the archive as they arrive, a CR LF split between two pieces ending
    // one line; a run a killed program left open is ended, as far as its lines go, at the next
    // open.
    void runsLineByLine() {
        QTemporaryDir dir;
        const QString path = dir.filePath("archive.sqlite");
        {
            ArchiveRecorder recorder(nullptr, dir.filePath("waiting"));
            recorder.setLocation(path);
            recorder.runStarted(kMeter,
                                ArchiveItem::heading(ArchiveKind::kRealTime, "ttyS0", "Cond",
                                                     QDateTime::currentDateTimeUtc()));
            ArchiveDatabase reader;
            QString openError;
            QVERIFY(reader.openFile(path, openError));
            const QStringList pieces{"1 1.0\r", "\n2 2.0\r\n3 ", "3.0\n"};
            const QList<int> counts{1, 2, 3};
            for (int i = 0; i < pieces.size(); ++i) {
                recorder.runText(pieces[i], 1000 + i);
                QCOMPARE(scalar(reader, "SELECT COUNT(*) FROM lines").toInt(), counts[i]);
            }
            QCOMPARE(scalar(reader, "SELECT text FROM lines WHERE seq = 2").toString(), "3 3.0");
            QCOMPARE(scalar(reader, "SELECT arrived FROM lines WHERE seq = 1").toLongLong(), 1001);
            // Another recorder of a program that still runs leaves the run open.
            ArchiveRecorder other(nullptr, dir.filePath("waiting"));
            other.setLocation(path);
            QVERIFY(other.database());
            QCOMPARE(scalar(reader, "SELECT COUNT(*) FROM items WHERE ended IS NULL").toInt(), 1);
            // The recorder goes without ending its run, as a killed program would.
            QVERIFY(QSqlQuery(reader.db()).exec("UPDATE items SET process_id = 2147483646"));
        }
        ArchiveRecorder next(nullptr, dir.filePath("waiting"));
        next.setLocation(path);
        QCOMPARE(next.unarchivedInLog(kMeter, 0), 0);
        ArchiveDatabase& db = *next.database();
        QString error;
        const auto items = ArchiveReader(db).items(0, error);
        QVERIFY(items && items->size() == 1);
        QCOMPARE(items->first().lines, 3);
        QVERIFY(!items->first().ended.isEmpty());
        QVERIFY(ArchiveVerifier::verify(db).ok);
    }

    // What waits is kept in files: a program that ends before the archive can be written
    // leaves it for the next, which archives it once; a program still running keeps its own.
    void waitingOutlivesTheProgram() {
        QTemporaryDir dir;
        const QString waiting = dir.filePath("waiting");
        {
            ArchiveRecorder ended(nullptr, waiting);
            ended.setLocation(dir.filePath("no/such/folder/") + QString(300, 'x') + ".sqlite");
            ended.logDownloaded(kMeter, logOf({"1", "2"}));
            ended.recordEvent(kMeter, "exported", "/tmp/log.txt");
            QCOMPARE(ended.waiting(), 2);
        }
        QDir folder(waiting);
        QCOMPARE(folder.entryList(QDir::Files).size(), 2);
        // This process holds them yet; once they are an ended program's, they are taken over.
        ArchiveRecorder next(nullptr, waiting);
        next.setLocation(dir.filePath("archive.sqlite"));
        next.recordEvent(kMeter, "note", "first");
        QCOMPARE(folder.entryList(QDir::Files).size(), 2);
        ArchiveRecorder later(nullptr, waiting);
        later.setLocation(dir.filePath("archive.sqlite"));
        for (const QString& name : folder.entryList(QDir::Files))
            QVERIFY(folder.rename(name, name.section('.', 0, 0) + ".2147483646.waiting"));
        QCOMPARE(later.logDownloaded(kMeter, logOf({"1", "2", "3"})).fresh, 1);
        QCOMPARE(folder.entryList(QDir::Files), QStringList());
        ArchiveDatabase& db = *later.database();
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM lines").toInt(), 3);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM audit WHERE event = 'exported'").toInt(), 1);
        QVERIFY(ArchiveVerifier::verify(db).ok);
    }

    // An archive that cannot be opened or written says so once; what it could not take waits
    // and is archived, once, when the archive can be written again. A file that is no archive,
    // or one of a newer program, is refused and left alone.
    void failuresLoseNothing() {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        ArchiveRecorder recorder(nullptr, dir.filePath("waiting"));
        QSignalSpy messages(&recorder, &ArchiveRecorder::unavailable);
        recorder.setLocation(dir.filePath("file/archive.sqlite"));
        QVERIFY(!recorder.logDownloaded(kMeter, logOf({"1", "2"})).archived);
        recorder.runStarted(kMeter, ArchiveItem::heading(ArchiveKind::kListen, "ttyS0", {},
                                                         QDateTime::currentDateTimeUtc()));
        recorder.runText("a\rb\r", 5);
        recorder.runEnded(QDateTime::currentDateTimeUtc());
        QCOMPARE(recorder.unarchivedInLog(kMeter, 2), -1);
        QCOMPARE(messages.size(), 1);
        QVERIFY(
            messages.first().first().toString().startsWith("Readings are not being archived: "));
        QCOMPARE(recorder.waiting(), 2);

        recorder.setLocation(dir.filePath("archive.sqlite"));
        QCOMPARE(recorder.logDownloaded(kMeter, logOf({"1", "2", "3"})).fresh, 1);
        QCOMPARE(recorder.waiting(), 0);
        QCOMPARE(QDir(dir.filePath("waiting")).entryList(QDir::Files), QStringList());
        ArchiveDatabase& db = *recorder.database();
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM items").toInt(), 3);
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM lines").toInt(), 5);
        QVERIFY(ArchiveVerifier::verify(db).ok);

        QFile notArchive(dir.filePath("notes.sqlite"));
        QVERIFY(notArchive.open(QIODevice::WriteOnly) && notArchive.write(QByteArray(4096, 'x')));
        notArchive.close();
        QString error;
        ArchiveDatabase other;
        QVERIFY(!other.openFile(notArchive.fileName(), error) && error.contains("not an archive"));
        QCOMPARE(QFile(notArchive.fileName()).size(), 4096);
        QVERIFY(QSqlQuery(db.db()).exec("UPDATE schema_version SET version = 99"));
        QVERIFY(!other.openFile(db.location(), error) && error.contains("newer program"));
    }
};

QTEST_GUILESS_MAIN(ArchiveTest)
#include "archive_test.moc"
