// The archive through the main window and the simulated meter: what each download adds, and the
// archive window, which shows a meter's items and puts one back into the workspace.
#include "desktop/archive/ArchiveWindow.h"
#include "link/QuickWindow.h"

#include <QLabel>
#include <QTreeWidget>

using namespace DialogDriver;

class ArchiveWindowTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(takeFailures(), QStringList()); }

    void downloadsAndTheArchiveWindow() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        const MainControls& c = f.c();
        metersim::Meter& m = *f.meter;
        QList<QByteArray> log = metersim::Meter::generateLog(m.profile(), 5);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 5 records, 5 new");
        m.setRecordLines("?G", {"Cal 1\r", "Cal 2\r", "ENDS\r"});
        c.cmdGLPData->click();
        const QString glp = f.text();
        log += metersim::Meter::generateLog(m.profile(), 7).mid(5);
        m.setLogRecords(log);
        c.cmdLoggedData->click();
        QCOMPARE(c.lblMessage->text(), "Logged data: 7 records, 2 new");

        m.clearReceived();
        QStringList seen;
        whenModal("frmArchive", [&](QWidget* d) {
            auto* meters = d->findChild<QTreeWidget*>("lstMeters");
            auto* items = d->findChild<QTreeWidget*>("lstItems");
            auto* audit = d->findChild<QTreeWidget*>("lstAudit");
            seen << meters->topLevelItem(0)->text(1) + " " + meters->topLevelItem(0)->text(3);
            for (int i = 0; i < items->topLevelItemCount(); ++i)
                seen << items->topLevelItem(i)->text(1) + " " + items->topLevelItem(i)->text(2) +
                            "/" + items->topLevelItem(i)->text(3);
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
};

QTEST_MAIN(ArchiveWindowTest)
#include "window_test.moc"
