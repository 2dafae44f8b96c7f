// The archive through the main window and the simulated meter: what each download adds, and the
// archive window, which shows a meter's items and puts one back into the workspace.
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "archive/ArchiveFixtures.h"
#include "core/settings/Settings.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/archive/ArchiveWindow.h"
#include "link/QuickWindow.h"

#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace DialogDriver;

class ArchiveWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Whatever takeFailures returns is compared with an empty list, so any entry it holds fails
    // the test that just ran and is printed in the comparison.
    void cleanup() { QCOMPARE(takeFailures(), QStringList()); }

    // The archive on a server, chosen in Setup: Test connection asks for the password the
    // server wants and says what it answered; downloads then go to the server; with the server
    // stopped, the status bar counts what waits, and all of it is archived when it is back.
    void archiveOnAServer() {
        // The test needs both variables set; without either, it is skipped rather than failed.
        const QString server = qEnvironmentVariable("TELVIO_TEST_POSTGRESQL");
        if (server.isEmpty() || qEnvironmentVariable("TELVIO_TEST_POSTGRESQL_DIR").isEmpty())
            QSKIP("no PostgreSQL server for tests (scripts/test.sh starts one)");
        // The guarded connection string is the test server's with the user and database swapped,
        // e.g. "user=telvio dbname=telvio" becomes "user=guard dbname=telvio_guarded".
        const QString guarded = QString(server)
                                    .replace("user=telvio", "user=guard")
                                    .replace("dbname=telvio", "dbname=telvio_guarded");
        // Both databases must start empty. Only this check appends "password=secret"; the string
        // typed into Setup does not carry it, so the window has to ask for the password.
        QVERIFY(emptyServer(server) && emptyServer(guarded + " password=secret"));
        ScriptedDialogs dialogs;
        dialogs.answerPassword("secret");
        QuickWindow f;
        f.dialogs = &dialogs;
        QVERIFY(f.open("plain"));
        const MainControls& c = f.c();
        QString answer;
        // The handler is registered before the menu trigger on the next lines, because it must act
        // while the modal Setup dialog is open inside that trigger.
        whenModal("frmArchiveSetup", [&](QWidget* d) {
            d->findChild<QRadioButton*>("optServer")->setChecked(true);
            d->findChild<QLineEdit*>("txtServer")->setText(guarded);
            click(d, "cmdTest");
            auto* result = d->findChild<QLabel*>("lblTest");
            // The connection test answers asynchronously, so the label is polled for up to 10
            // seconds before its text is read.
            QTRY_VERIFY_WITH_TIMEOUT(result->text().startsWith("Connected"), 10000);
            answer = result->text();
            click(d, "cmdOK");
        });
        c.mnuArchiveSetup->trigger();
        QVERIFY2(answer.startsWith("Connected: PostgreSQL ") && answer.endsWith("archive schema 2"),
                 qPrintable(answer));
        // Exactly one password question here. The same count is checked again at the end, so the
        // window never asks a second time.
        QCOMPARE(dialogs.passwordQuestions.size(), 1);
        QCOMPARE(Settings::ArchiveLocation().serverInUse(), guarded);

        metersim::Meter& m = *f.meter;
        // Three records give three new ones. Later the log is extended with the last two records
        // of a five-record log, so the first three stay as they were downloaded.
        QList<QByteArray> log = metersim::Meter::generateLog(m.profile(), 3);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 3 records, 3 new");
        auto* status = f.window->findChild<QLabel*>("lblArchiveStatus");
        // While the server answers, the status label exists but the status bar stays hidden.
        QVERIFY(status && !f.window->statusBar()->isVisible());

        QVERIFY(serverControl("halt"));
        // With the server halted, this download brings 2 new records, which become the single item
        // waiting, as the next status text says.
        log += metersim::Meter::generateLog(m.profile(), 5).mid(3);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QTRY_COMPARE(status->text(), "Archive server unreachable: 1 item waiting");
        QVERIFY(f.window->statusBar()->isVisible());
        QVERIFY(serverControl("resume"));
        f.clock.advance(2);
        // Nothing new comes in this download ("0 new"), yet the waiting item is archived during it
        // once the server is back.
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 5 records, 0 new");
        QCOMPARE(status->text(), "The archive server answers again: 1 waiting item archived.");
        ArchiveDatabase db;
        QString error;
        QVERIFY(db.openServer(guarded, error, "secret"));
        // Five lines on the server: three from the first download and two from the item that
        // waited.
        QCOMPARE(scalar(db, "SELECT COUNT(*) FROM lines").toInt(), 5);
        QCOMPARE(dialogs.passwordQuestions.size(), 1);
        QVERIFY(f.prompts.texts().join("\n").contains("Readings are not being archived: "));
    }

    void downloadsAndTheArchiveWindow() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        const MainControls& c = f.c();
        metersim::Meter& m = *f.meter;
        QList<QByteArray> log = metersim::Meter::generateLog(m.profile(), 5);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 5 records, 5 new");
        // The GLP block is the two "Cal" lines; "ENDS" is not counted, so the GLP item shows 2/2
        // below.
        m.setRecordLines("?G", {"Cal 1\r", "Cal 2\r", "ENDS\r"});
        c.cmdGLPData->click();
        const QString glp = f.text();
        log += metersim::Meter::generateLog(m.profile(), 7).mid(5);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 7 records, 2 new");

        // Clearing what the meter received lets the end of the test prove that showing an archived
        // item sends nothing to the meter.
        m.clearReceived();
        QStringList seen;
        whenModal("frmArchive", [&](QWidget* d) {
            auto* meters = d->findChild<QTreeWidget*>("lstMeters");
            auto* items = d->findChild<QTreeWidget*>("lstItems");
            auto* audit = d->findChild<QTreeWidget*>("lstAudit");
            // The meter row's fourth column holds its item count, 3 here; the item rows give kind,
            // then records/new, newest first.
            seen << meters->topLevelItem(0)->text(1) + " " + meters->topLevelItem(0)->text(3);
            for (int i = 0; i < items->topLevelItemCount(); ++i)
                seen << items->topLevelItem(i)->text(1) + " " + items->topLevelItem(i)->text(2) +
                            "/" + items->topLevelItem(i)->text(3);
            // Row 1 is the GLP item. Show puts its text back, so the workspace must equal the GLP
            // text saved earlier, with the GLP menu checked.
            items->setCurrentItem(items->topLevelItem(1));
            seen << audit->topLevelItem(0)->text(4);
            click(d, "cmdVerify");
            seen << d->findChild<QLabel*>("lblVerify")->text();
            click(d, "cmdShow");
            click(d, "cmdClose");
        });
        c.mnuArchive->trigger();
        const QString serial = f.state().serialNumber;
        QCOMPARE(seen, QStringList({serial + " 3", "log 7/2", "glp 2/2", "log 5/5", "archived",
                                    "The archive's audit trail verifies: 3 rows."}));
        QCOMPARE(f.text(), glp);
        QVERIFY(c.mnuGLP->isChecked() && !c.mnuLog->isChecked());
        QCOMPARE(m.received(), QByteArray());
    }

    // File > Report... of a download names the audit hash that seals it in the archive, and
    // carries the GLP records archived last.
    void reportIsSealed() {
        ScriptedDialogs dialogs;
        QuickWindow f;
        f.dialogs = &dialogs;
        QVERIFY(f.open("plain"));
        const MainControls& c = f.c();
        metersim::Meter& m = *f.meter;
        m.setRecordLines("?G", {"Cal 1\r", "Cal 2\r", "ENDS\r"});
        c.cmdGLPData->click();
        QList<QByteArray> log = metersim::Meter::generateLog(m.profile(), 4);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        log += metersim::Meter::generateLog(m.profile(), 6).mid(4);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        // sealOf runs the query inside the window's archive recorder. MIN picks the first log
        // item's "archived" audit hash, MAX the latest.
        const auto sealOf = [&](const char* which) {
            return f.window->archive().call(
                [which](ArchiveRecorder& r) {
                    return scalar(*r.database(),
                                  QString("SELECT hash FROM audit WHERE event = 'archived' AND "
                                          "item_id = (SELECT %1(id) FROM items WHERE kind = 'log')")
                                      .arg(which))
                        .toString();
                },
                QString());
        };
        QTemporaryDir dir;
        // Each report answers the save dialog first, then prints to the same PDF, which is read
        // back as text.
        const auto report = [&] {
            dialogs.answerSave(dir.filePath("report.pdf"));
            c.mnuReport->trigger();
            return printedText(dir.filePath("report.pdf"));
        };
        // A download just made: the latest item seals it.
        const QString latest = sealOf("MAX"), first = sealOf("MIN");
        QCOMPARE(latest.size(), 64);
        QVERIFY(first != latest);
        QString text = report();
        for (const QString& part : {latest, QString("Cal 1 Cal 2"), f.state().serialNumber,
                                    QString("The archive's audit trail verifies")})
            QVERIFY2(text.contains(part), qPrintable(part));

        // The older download shown from the archive is sealed by its own row; a download after
        // it by the latest again.
        whenModal("frmArchive", [&](QWidget* d) {
            auto* items = d->findChild<QTreeWidget*>("lstItems");
            // Items are listed newest first: the 6-record log, the 4-record log, then GLP. Row 1
            // is the first log, hence the 4 lines checked next.
            items->setCurrentItem(items->topLevelItem(1));
            click(d, "cmdShow");
            click(d, "cmdClose");
        });
        c.mnuArchive->trigger();
        QCOMPARE(f.text().count('\n'), 4);
        text = report();
        QVERIFY(text.contains(first) && !text.contains(latest));
        // A further download makes the report carry the latest archived log item's seal again,
        // queried afresh instead of reusing the earlier value.
        c.cmdLoggedData->click();
        text = report();
        QVERIFY(text.contains(sealOf("MAX")) && !text.contains(first));
    }
};

QTEST_MAIN(ArchiveWindowTest)
#include "window_test.moc"
