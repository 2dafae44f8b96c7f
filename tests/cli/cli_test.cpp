// telvio-cli run as a process against the simulated meter: what it prints, and its exit codes.
#include "ScriptedDialogs.h"
#include "WindowFixture.h"
#include "core/archive/ArchiveContent.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveWriter.h"
#include "core/instrument/ModelTable.h"
#include "core/instrument/StatusReply.h"
#include "core/text/SavedText.h"
#include "desktop/link/Connection.h"
#include "desktop/link/SessionRunner.h"

#include <Meter.h>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {
struct Run {
    int code;
    QByteArray out, err;
};
Run cli(const QStringList& args) {
    QProcess p;
    p.start(TELVIO_CLI_PATH, args);
    if (!p.waitForFinished(20000))
        return {-1, {}, "did not finish"};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
} // namespace

class CliTest : public QObject {
    Q_OBJECT
    // What the tool archives of its runs goes here, never into the user's own archive.
    QTemporaryDir data_;

private slots:
    void init() { qputenv("XDG_DATA_HOME", data_.path().toLocal8Bit()); }

    // Every profile: the status the tool prints is what the reply parser makes of the meter's
    // own replies, and the tool asked "?W" exactly where the parser says it is needed.
    void statusFollowsTheParser() {
        for (const QString& name : metersim::profileNames()) {
            metersim::Meter meter(metersim::profile(name));
            QVERIFY(meter.start());
            const Run r = cli({"status", "--json", "-p", meter.portPath(), "--wait", "2"});
            QVERIFY2(r.code == 0, qPrintable(name + ": " + r.err));
            const QJsonObject got = QJsonDocument::fromJson(r.out).object();
            StatusReply s = parseStatusReply(meter.profile().statusReply(3), QString());
            if (s.needsVersionQuery)
                parseVersionReply(meter.profile().secondStatusReply(), s);
            QCOMPARE(got["model"].toString(), s.modelCode.value_or(""));
            QCOMPARE(got["version"].toString() + "|" + got["serial"].toString(),
                     s.firmwareVersion.value_or("") + "|" + s.serialNumber.value_or(""));
            QCOMPARE(got["logged"].toInt(-1), s.hasLog ? s.numLogged.value_or(0) : -1);
            QCOMPARE(QList<bool>({got["glp"].toBool(), got["stirrer"].toBool(),
                                  got["autolog"].toBool(), got["maxmin"].toBool()}),
                     QList<bool>({s.hasGLP, s.canStir(), s.canAutoLog(),
                                  modeltable::keepsMaxMin(*s.modelCode)}));
            QCOMPARE(meter.count("?W\r"), s.needsVersionQuery ? 1 : 0);
        }
        // The answer to the wake-up is the status only when it is one: a busy or an error reply
        // is followed by the status query proper.
        for (const QByteArray& first : {QByteArray("BUSY\r"), QByteArray("ERROR\r")}) {
            metersim::Meter meter(metersim::profile("plain"));
            QVERIFY(meter.start());
            meter.queueReplies("?S", {first, meter.profile().statusReply(5)});
            const Run r = cli({"status", "--json", "-p", meter.portPath()});
            QVERIFY2(r.code == 0 && QJsonDocument::fromJson(r.out)["logged"].toInt() == 5, r.err);
            QCOMPARE(meter.count("?S\r"), 2);
        }
    }

    // Every profile: the tool's status and the window's identity labels and commands, each
    // against a meter of that kind, tell the same model, version, serial number, number of
    // logged readings and abilities. A K5 display has no version label, and hides the serial
    // of a model that does not report one.
    void statusIsWhatTheWindowShows() {
        for (const QString& name : metersim::profileNames()) {
            metersim::Meter meter(metersim::profile(name));
            QVERIFY(meter.start());
            const Run r = cli({"status", "--json", "-p", meter.portPath(), "--wait", "2"});
            QVERIFY2(r.code == 0, qPrintable(name + ": " + r.err));
            const QJsonObject tool = QJsonDocument::fromJson(r.out).object();
            WindowFixture f;
            QVERIFY(f.startMeter(name));
            f.createWindow().connection().setDetectInterval(1);
            f.start();
            QVERIFY(f.waitUntil([&] { return !f.state().modelCode.isEmpty(); }));
            const MainControls& c = f.c();
            // Each fact with the profile's name, so that a failure says which meter it was.
            auto at = [&](const QString& value) { return name + ": " + value; };
            auto shown = [&](QPushButton* b) { return at(b->isHidden() ? "hidden" : "shown"); };
            auto can = [&](const char* key) { return at(tool[key].toBool() ? "shown" : "hidden"); };
            const bool k5 = meter.profile().format == metersim::StatusFormat::K5;
            const QString model = tool["model"].toString();
            const bool serialShown = !k5 || modeltable::k5ReportsSerial(model);
            QCOMPARE(at(c.lblModelData->text()), at(model));
            QCOMPARE(at(c.lblVersionData->text()), at(k5 ? QString() : tool["version"].toString()));
            QCOMPARE(at(c.lblSerialData->text()),
                     at(serialShown ? tool["serial"].toString() : QString()));
            QCOMPARE(at(c.lblNumLogData->text()),
                     at(tool.contains("logged") ? QString::number(tool["logged"].toInt()) : ""));
            QCOMPARE(shown(c.cmdGLPData), can("glp"));
            QCOMPARE(shown(c.cmdStartStirring), can("stirrer"));
            QCOMPARE(shown(c.cmdEnableLogging), can("autolog"));
            QCOMPARE(shown(c.cmdMaxMin), can("maxmin"));
            QCOMPARE(shown(c.cmdLoggedData), can("log"));
        }
    }

    // The log the tool writes is byte for byte the file the window saves after a download from
    // the same meter, as text and comma-delimited, with a conversion on; so are GLP and max/min
    // records where the meter keeps them.
    void logIsTheWindowsSavedFile() {
        for (const char* name : {"plain", "percent-log", "qr32", "k5ah", "qr34"}) {
            ScriptedDialogs dialogs;
            WindowFixture f(&dialogs);
            QVERIFY(f.startMeter(name));
            f.meter->setLogRecords(metersim::Meter::generateLog(f.meter->profile(), 30));
            f.settings.set("mS", "1");
            f.createWindow().connection().setDetectInterval(1);
            f.start();
            QVERIFY(f.waitUntil([&] { return !f.state().modelCode.isEmpty(); }));
            // The window saves, then the tool, which needs the port, does the same.
            auto same = [&](QPushButton* fetch, const QString& file, const QStringList& args) {
                fetch->click();
                dialogs.answerSave(f.settings.folder() + file, file.endsWith("csv"));
                f.c().cmdSaveFile->click();
                QFile saved(f.settings.folder() + file);
                SessionRunner& session = f.window->runner();
                session.call([](MeterSession& s) { s.close(); });
                const Run r = cli(args + QStringList{"-p", f.meter->portPath()});
                const QString port = f.meter->portPath();
                session.call([&](MeterSession& s) { s.open(port, 9600); });
                return r.code == 0 && saved.open(QIODevice::ReadOnly) && saved.size() > 0 &&
                       r.out == saved.readAll();
            };
            QVERIFY(same(f.c().cmdLoggedData, "/a.txt", {"log", "--convert=mS"}));
            QCOMPARE(f.text().count(name == QString("qr32") ? '\r' : '\n'), 30);
            QVERIFY(same(f.c().cmdLoggedData, "/a.csv", {"log", "--csv", "--convert=mS"}));
            if (name == QString("plain"))
                QVERIFY(same(f.c().cmdGLPData, "/g.txt", {"glp"}));
            if (name == QString("qr34"))
                QVERIFY(same(f.c().cmdMaxMin, "/m.txt", {"maxmin"}));
        }
    }

    // Listening prints each line as its CR arrives (a script sees it at once), and SIGTERM ends
    // it as Stop does: "Z" to the meter, exit code 0, every line received written.
    void listenUntilTerminated() {
        metersim::Meter meter(metersim::profile("plain"));
        QVERIFY(meter.start());
        QProcess p;
        p.start(TELVIO_CLI_PATH, {"listen", "--timestamps", "-p", meter.portPath()});
        QVERIFY(QTest::qWaitFor([&] { return meter.count("?S\r") > 0; }, 5000));
        QTest::qWait(300); // the drain
        meter.sendUnsolicited("  7.00 pH\r\nERROR\r\n  7.01 pH\r\npart");
        QVERIFY(QTest::qWaitFor([&] { return p.canReadLine() && p.peek(99).count('\n') == 2; }));
        p.terminate();
        QVERIFY(p.waitForFinished(3000) && p.exitCode() == 0 &&
                meter.waitForReceived("Z", 1, 1000));
        const QList<QByteArray> lines = p.readAll().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[1].mid(19), "   7.01 pH"); // after the ISO 8601 time and a space
    }

    // Timed readings: one "?D" per reading on the schedule, each laid out and numbered as the
    // window numbers its lines; the window's interval minimums apply.
    void readOnSchedule() {
        metersim::Meter meter(metersim::profile("percent-log"));
        QVERIFY(meter.start());
        QElapsedTimer took;
        took.start();
        const Run r = cli({"read", "--interval", "1", "--count", "3", "-p", meter.portPath()});
        QVERIFY(r.code == 0 && took.elapsed() >= 2000 && meter.count("?D\r") == 3);
        const QList<QByteArray> lines = r.out.split('\n');
        QVERIFY(lines.size() == 5 && lines[0].contains("Log#"));
        for (int i = 1; i <= 3; ++i)
            QCOMPARE(lines[i].mid(lines[0].indexOf("Log#"), 4),
                     QByteArray::number(i).rightJustified(4));
        const Run slow = cli({"read", "--interval", "1", "-b", "1200", "-p", meter.portPath()});
        QVERIFY(slow.code == 2 && slow.err.contains("at 1200  baud"));
        // Killed outright, the tool leaves every reading it had received in its output file.
        QTemporaryDir dir;
        QProcess killed;
        killed.setStandardOutputFile(dir.filePath("out.txt"));
        killed.start(TELVIO_CLI_PATH, {"read", "--interval", "1", "-p", meter.portPath()});
        QVERIFY(QTest::qWaitFor([&] { return meter.count("?D\r") == 5; }, 5000));
        QTest::qWait(200);
        ::kill(killed.processId(), SIGKILL);
        QVERIFY(killed.waitForFinished());
        QFile out(dir.filePath("out.txt"));
        QVERIFY(out.open(QIODevice::ReadOnly));
        QCOMPARE(out.readAll().count('\n'), 3); // the header and both readings
    }

    // ports names the meter by the stable link to it; a trace that cannot be written costs one
    // message and nothing of the work.
    void portsAndTrace() {
        metersim::Meter meter(metersim::profile("plain"));
        QTemporaryDir dir;
        const QString link = dir.filePath("usb-Telvio_Sim_Meter_SIM0001-if00-port0");
        QVERIFY(meter.start() && QFile::link(meter.portPath(), link));
        const Run ports = cli({"ports", "--by-id", dir.path()});
        QVERIFY2(
            ports.out.contains(
                QString(meter.portPath() + '\t' + link + "\tTelvio Sim Meter SIM0001\n").toUtf8()),
            ports.out);
        const Run full = cli({"status", "-p", link, "--trace", "/dev/full"});
        QVERIFY2(full.code == 0 && full.out.contains("CD200") && full.err.count("trace") == 1,
                 full.err);
    }

    void exitCodes() {
        metersim::Meter silent(metersim::profile("plain"));
        QVERIFY(silent.start());
        silent.setSilent(true);
        const Run none = cli({"status", "-p", silent.portPath(), "--wait", "0.5"});
        QCOMPARE(none.code, 3);
        QVERIFY(none.err.contains("no meter answered"));
        QVERIFY(silent.count("?S\r") >= 1);
        QCOMPARE(cli({"status", "-p", "/dev/no-such-port"}).code, 4);
        // A meter that vanishes mid-download: the records that came are written, then code 5.
        metersim::Meter gone(metersim::profile("plain"));
        QVERIFY(gone.start());
        gone.setLogRecords(metersim::Meter::generateLog(gone.profile(), 20));
        gone.vanishAfterSending(7);
        const Run cut = cli({"log", "-p", gone.portPath()});
        QCOMPARE(cut.code, 5);
        QCOMPARE(cut.out.count('\n'), 7);
        for (const QStringList& bad :
             {QStringList{"fly"}, {"status", "--wait", "x"}, {"status", "-b", "0"}, {}})
            QCOMPARE(cli(bad).code, 2);
        // A meter whose GLP block never ends cannot hold the tool.
        metersim::Meter endless(metersim::profile("plain"));
        QVERIFY(endless.start());
        endless.setRecordLines("?G", QList<QByteArray>(1200, "Std 1  12.88mS\r"));
        const Run glp = cli({"glp", "-p", endless.portPath()});
        QVERIFY(glp.code == 5 && glp.out.count('\n') == 1000);
        const Run version = cli({"--version"});
        QVERIFY(version.code == 0 && version.out.startsWith("telvio-cli 1."));
    }

    // The tool looks back into the window's own archive file: its items newest first with what
    // each added, a meter's records of a period as the workspace holds them and comma-delimited
    // as log --csv writes them, the audit trail, and a verify that names the row a changed line
    // breaks. A missing archive is named, not created.
    void archiveLooksBack() {
        QTemporaryDir data;
        const QByteArray oldData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", oldData); });
        // The window's data folder: the one its organization and application names give.
        const QString testOrganization = QCoreApplication::organizationName(),
                      testName = QCoreApplication::applicationName();
        QCoreApplication::setOrganizationName("Telvio");
        QCoreApplication::setApplicationName("Telvio");
        const QString path =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
            "/archive.sqlite";
        QCoreApplication::setOrganizationName(testOrganization);
        QCoreApplication::setApplicationName(testName);

        ArchiveDatabase db;
        QString error;
        QVERIFY2(db.openFile(path, error), qPrintable(error));
        ArchiveWriter writer(db, {"ana", "bench-pc", "Telvio 1.0"});
        const ArchiveMeter meter{"CD200", "S123", "1.0"};
        const QStringList log{
            "01/03/2026 09:00:00   12.88 mS   25.0 C", "01/03/2026 09:10:00   12*90 mS   25.1 C",
            "01/03/2026 09:20:00   12.91 mS   25.1 C", "01/03/2026 09:30:00   +OVR mS   25.2 C",
            "01/03/2026 09:40:00   12.93 mS   25.2 C"};
        const QDateTime nine(QDate(2026, 3, 1), QTime(9, 0));
        const auto item = [&](const QString& kind, const QStringList& lines, int hours) {
            ArchiveItem i = ArchiveItem::heading(kind, "ttyUSB0", {}, nine.addSecs(hours * 3600));
            i.lines = lines;
            return i;
        };
        ArchiveWriter::LogNews news;
        qint64 glp = 0;
        QVERIFY(writer.archiveLog(meter, item(ArchiveKind::kLog, log.mid(0, 3), 0), news, error));
        QVERIFY(writer.archiveLog(meter, item(ArchiveKind::kLog, log, 1), news, error));
        const QStringList cal{"Cal 1  12.88mS  K=1.02", "Cal 2   1.41mS  K=1.01"};
        QVERIFY(writer.archiveItem(meter, item(ArchiveKind::kGlp, cal, 2), glp, error));
        QVERIFY(writer.addNote(glp, "buffer lot 7", error));

        const Run meters = cli({"archive", "meters"});
        QVERIFY2(meters.code == 0 &&
                     meters.out.split('\n').value(1).startsWith("CD200\tS123\t1.0\t") &&
                     meters.out.endsWith("\t3\n"),
                 meters.out + meters.err);
        const Run items = cli({"archive", "items"});
        QCOMPARE(items.code, 0);
        QStringList rows;
        for (const QByteArray& line : items.out.trimmed().split('\n').mid(1)) {
            const QList<QByteArray> f = line.split('\t');
            rows << QString(f.value(0) + ' ' + f.value(2) + ' ' + f.value(3) + ' ' + f.value(4) +
                            ' ' + f.value(6));
        }
        QCOMPARE(rows, QStringList({"3 glp 2 2 buffer lot 7", "2 log 5 2 ", "1 log 3 3 "}));
        const auto joined = [](const QStringList& lines) { return lines.join('\n') + '\n'; };
        const Run csv = cli({"archive", "records", "--meter", "S123", "--csv"});
        QVERIFY(csv.code == 0 && csv.out.contains(",12.90,"));
        QCOMPARE(QString(csv.out), SavedText::contents(joined(log + cal), true, false, false, {}));
        // From half past nine on the day itself; a date alone ends the period with its day.
        const Run period = cli({"archive", "records", "--meter", "S123", "--from",
                                "2026-03-01T09:30", "--to", "2026-03-01"});
        QCOMPARE(QString(period.out), joined(log.mid(3) + cal));
        const Run audit = cli({"archive", "audit", "--meter", "S123"});
        QVERIFY(audit.code == 0 && audit.out.count('\n') == 5 &&
                audit.out.contains("\tana\tbench-pc\tTelvio 1.0\tnote added\tbuffer lot 7\t"));

        const Run sound = cli({"archive", "verify"});
        QVERIFY2(sound.code == 0 && sound.out.contains("verifies: 4 rows"), sound.out);
        QSqlQuery change(db.db());
        QVERIFY(change.exec("UPDATE lines SET text = 'X' || substr(text, 2) WHERE item_id = 2 AND "
                            "seq = 1"));
        QVERIFY(change.exec(QString("SELECT id FROM audit WHERE item_id = 2 AND event = '%1'")
                                .arg(ArchiveContent::kArchived)) &&
                change.next());
        const Run broken = cli({"archive", "verify"});
        QCOMPARE(broken.code, 7);
        QVERIFY2(broken.out.contains("at row " + change.value(0).toByteArray() + ":"), broken.out);

        const QString missing = data.filePath("elsewhere.sqlite");
        const Run none = cli({"archive", "meters", "--archive", missing});
        QVERIFY(none.code == 4 && none.err.contains(("no archive at " + missing).toUtf8()));
        QVERIFY(!QFile::exists(missing));
    }
};

QTEST_MAIN(CliTest)
#include "cli_test.moc"
