// The command exchange, the connection and the port dialogs against the simulated meter, and the
// meter misbehaving on the wire.
#include "core/link/CommTrace.h"
#include "core/link/PortNames.h"
#include "desktop/link/Connection.h"
#include "desktop/link/Exchange.h"
#include "desktop/link/SessionRunner.h"
#include "link/QuickWindow.h"
#include "robustness/ModalDismisser.h"

#include <QComboBox>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sys/fsuid.h>
#include <unistd.h>

using namespace DialogDriver;

// What the window shows of the meter: a reply read whole shows all of it.
static QString identity(QuickWindow& f) {
    return f.c().lblModelData->text() + f.c().lblSerialData->text() + f.c().lblNumLogData->text();
}

class LinkTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCOMPARE(takeFailures(), QStringList()); }

    // Stored "COMn" settings name the platform's serial devices.
    void portNames() { QCOMPARE(PortNames::platformPath("\\\\.\\COM1"), "/dev/ttyS0"); }

    // Cancel on the busy prompt, asked on the session's thread and answered on the window's,
    // resets the window; the link dialog's Retry then finds the meter again.
    void cancelResetsTheWindow() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        f.meter->setSilent(true);
        const auto failed =
            f.window->runner().call([](MeterSession& s) { return s.command("?M"); });
        QCOMPARE(failed.error, MeterSession::Error::MeterBusy);
        QVERIFY(f.prompts.texts().last().startsWith("Instrument  is  busy"));
        QVERIFY(f.c().mnuDetectMeter->isEnabled() && f.c().lblModelData->text().isEmpty() &&
                f.state().modelCode.isEmpty() && !f.c().mnuDisplay->isEnabled());
        f.meter->setSilent(false);
        clickWhenModal("frmCommError", "cmdRetry");
        f.window->exchange().ShowCommError();
        QVERIFY(f.waitUntil([&] { return !f.state().modelCode.isEmpty(); }));
    }

    // An operation that throws on the session's thread fails the link instead of leaving the
    // window waiting; the link dialog then finds the meter again.
    void throwingOperation() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        SessionRunner& runner = f.window->runner();
        QTest::ignoreMessage(QtWarningMsg, "meter session: out of memory");
        const auto thrown = runner.call([](MeterSession&) -> MeterSession::CommandResult {
            throw std::runtime_error("out of memory");
        });
        QVERIFY(thrown.error == MeterSession::Error::LinkFailed && !runner.busy());
        QVERIFY(!runner.call([](MeterSession& s) { return s.command("?V").ok(); }));
        clickWhenModal("frmCommError", "cmdRetry");
        f.window->exchange().ShowCommError();
        QVERIFY(f.waitUntil([&] { return !f.state().modelCode.isEmpty(); }));
        QVERIFY(runner.call([](MeterSession& s) { return s.command("?V").ok(); }));
    }

    // A silent meter is polled until it answers; replies that trickle in at 1200 baud, a byte
    // every 8 ms, are read whole, also when the whole reply takes longer than the time-out. Then
    // the port dialog saves the new port and speed before it connects; that port is not there,
    // so the unavailable dialog comes.
    void connection() {
        QuickWindow f;
        QVERIFY(f.startMeter("plain"));
        f.meter->setSilent(true);
        f.meter->setBaud(1200);
        f.line.patienceMs = 150;
        f.begin();
        QVERIFY(f.waitUntil([&] { return f.meter->count("?S\r") > 2; }));
        f.meter->setSilent(false);
        QVERIFY(f.waitUntil([&] { return identity(f) == "CD2000123453"; }));
        f.line.secondsPerRead = 0.1;
        f.meter->setLogRecords({});
        f.query();
        QCOMPARE(identity(f), "CD2000123450");

        QString shown;
        whenModal("frmCommsPort", [&](QWidget* d) {
            d->findChild<QComboBox*>("cboCom")->setEditText("/dev/telvio-gone");
            d->findChild<QComboBox*>("cboBaud")->setEditText("4800");
            click(d, "cmdOK");
        });
        whenModal("frmSerialPortUnavailable", [&](QWidget* d) {
            shown = f.settings.value("COM") + f.settings.value("Baud");
            click(d, "cmdCancel");
        });
        f.window->connection().ShowCommsPortDialog();
        QCOMPARE(shown, "/dev/telvio-gone4800");
        QVERIFY(f.c().mnuDetectMeter->isEnabled());
    }

    // The port dialog offers an adapter by its stable name, described briefly, and refreshes its
    // list while open. The stable name is what is stored, and it still works when the adapter
    // comes back as another device (the link then points at another meter).
    void stableNames() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        metersim::Meter other(metersim::profile("qr34"));
        QTemporaryDir byId;
        const QString link = byId.filePath("usb-Telvio_Sim_Meter_SIM0001-if00-port0");
        QVERIFY(other.start() && QFile::link(f.meter->portPath(), link));
        f.window->connection().setByIdFolder(byId.path());
        const auto labelOf = [](int n, const QString& device) {
            return "Telvio Sim Meter SIM000" + QString::number(n) + " (" + device + ")";
        };
        QStringList items;
        whenModal("frmCommsPort", [&](QWidget* d) {
            auto* com = d->findChild<QComboBox*>("cboCom");
            QFile::link(other.portPath(), byId.filePath("usb-Telvio_Sim_Meter_SIM0002-if00-port0"));
            d->findChild<QTimer*>("tmrPortList")->setInterval(10);
            QVERIFY(
                QTest::qWaitFor([&] { return com->findText(labelOf(2, other.portPath())) >= 0; }));
            for (int i = 0; i < com->count(); ++i)
                items << com->itemText(i);
            items << com->currentText();
            click(d, "cmdOK");
        });
        f.window->connection().ShowCommsPortDialog();
        QVERIFY2(items.contains(labelOf(2, other.portPath())) &&
                     items.last() == labelOf(1, f.meter->portPath()),
                 qPrintable(items.join('|')));
        QCOMPARE(f.settings.value("COM"), link);
        QVERIFY(f.waitUntil([&] { return identity(f).startsWith("CD200"); }));
        QFile::remove(link);
        QVERIFY(QFile::link(other.portPath(), link));
        f.window->connection().ConnectMeter();
        QVERIFY(f.waitUntil(
            [&] { return identity(f).startsWith(other.profile().statusReply(0).left(4)); }));
    }

    // A device this user may not open is not "in use": the dialog names the fix. Root may open
    // anything, so as root the probe and the open (on the session's thread: the identity is a
    // thread's) run with the file-system identity of "nobody".
    void notPermitted() {
        QuickWindow f;
        QVERIFY(f.open("plain"));
        QVERIFY(QFile::setPermissions(f.meter->portPath(), {}));
        // Its lock file belongs to root.
        f.window->runner().call([](MeterSession& s) { s.close(); });
        const bool root = ::geteuid() == 0;
        const auto become = [&](uid_t id) {
            const auto here = [id] {
                ::setfsgid(id);
                ::setfsuid(id);
            };
            here();
            f.window->runner().call([&](MeterSession&) { here(); });
        };
        if (root && (become(65534), ::setfsuid(-1) != 65534)) {
            become(0);
            QSKIP("running as root without the right to take another file-system identity");
        }
        QString shown;
        whenModal("frmSerialPortNotPermitted", [&](QWidget* d) {
            shown = d->findChild<QLabel*>("lblMessage")->text();
            click(d, "cmdCancel");
        });
        f.window->connection().ConnectMeter();
        if (root)
            become(0);
        QVERIFY(
            shown.contains(" cannot be opened: permission denied.  Add your user to the dialout "
                           "group, then log in again"));
    }

    // With the trace on in the settings, start-up writes a file in the data folder: the wake-up,
    // "?S" and the meter's reply, each with its time. The menu item switches it off, and the
    // settings remember. The readable form of every byte reads back to the byte.
    void trace() {
        QuickWindow f;
        f.settings.set("CommTrace", "True");
        QVERIFY(f.open("plain"));
        const QString path = f.window->connection().trace().trace().fileName();
        f.c().mnuCommTrace->trigger();
        QVERIFY(!f.c().mnuCommTrace->isChecked() && f.settings.value("CommTrace") == "False");
        QFile file(path);
        QVERIFY(path.startsWith(
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = file.readAll();
        const QString at = R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} )";
        for (const char* line :
             {R"(TX (\{@){24}\?S<CR>$)", R"(TX \?S<CR>$)", R"(RX CD200 .*<CR>$)"})
            QVERIFY2(
                text.contains(QRegularExpression(at + line, QRegularExpression::MultilineOption)),
                qPrintable(line + ("\n" + text)));
        QByteArray all, back;
        for (int i = 0; i < 256; ++i)
            all.append(char(i));
        const QByteArray readable = CommTrace::readable(all);
        static const QRegularExpression token("<CR>|<LF>|<0x([0-9a-f]{2})>|[ -;=-~]");
        for (const auto& m : token.globalMatch(QString::fromLatin1(readable)))
            back += m.captured() == "<CR>"   ? "\r"
                    : m.captured() == "<LF>" ? "\n"
                    : m.hasCaptured(1)       ? QByteArray(1, char(m.captured(1).toInt(nullptr, 16)))
                                             : m.captured().toLatin1();
        QCOMPARE(back, all);
    }

    // Garbage for a status reply, a line that never ends, and a port that vanishes while the
    // voltage display runs. The garbage comes from a fixed seed, so a failure reproduces.
    void faults() {
        QuickWindow f;
        QVERIFY(f.open("percent-log"));
        QRandomGenerator random(7);
        for (int i = 0; i < 3; ++i) {
            quint32 words[6];
            random.fillRange(words);
            f.meter->queueReplies("?S", {QByteArray(reinterpret_cast<char*>(words), 24)});
            f.query();
        }
        f.query();
        QCOMPARE(identity(f), "CP6000678903");

        f.c().mnuVoltage->trigger();
        QVERIFY(f.waitUntil([&] { return !f.text().isEmpty(); }));
        f.meter->vanish();
        // A tick while the dialog is up must not bring a second one.
        std::optional<ModalDismisser> dismiss;
        whenModal("frmCommError", [&](QWidget*) {
            f.c().tmrDisplayVoltage->start(1);
            dismiss.emplace();
        });
        f.c().tmrDisplayVoltage->start(1);
        QVERIFY(f.waitUntil([&] { return dismiss && !QApplication::activeModalWidget(); }));
        QCOMPARE(dismiss->seen, QStringList{"frmCommError"});
        QVERIFY(!f.window->runner().call([](MeterSession& s) { return s.exchange().failed(); }));
        QCOMPARE(identity(f) + f.c().RichTextBox1->toPlainText(), "Meter Battery Voltage = 6.3V\n");
    }
};

QTEST_MAIN(LinkTest)
#include "exchange_test.moc"
