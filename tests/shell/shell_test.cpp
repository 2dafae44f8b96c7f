// Settings in a temporary store, and the main window offscreen: start-up, initial command
// states, the save prompt, closing, the wizard and the enabling routines.
#include "WindowFixture.h"
#include "core/settings/Settings.h"
#include "desktop/shell/CommandStates.h"
#include "desktop/shell/Twips.h"

#include <QtTest>
#include <QtWidgets>

static const char* const keys[] = {"COM", "Baud", "LogInvterval", "Asterisk", "mS", "ppK", "Drive"};

// The seven settings as loaded (the port as its device path) and as stored.
static QString fields(const AppState& s) {
    QString out;
    QDebug(&out).noquote() << s.portDevicePath << s.baudRate << s.logInterval << s.convertAsterisks
                           << s.convertMsToUs << s.convertPpkToPpm << s.catalogDrive;
    out.chop(1);
    return out;
}

static QString stored(const TestSettings& t) {
    QStringList values;
    for (const char* key : keys)
        values << t.value(key);
    return values.join(' ');
}

// Runs `call`, closing every modal dialog that comes up; returns their names.
static QStringList modalsDuring(const std::function<void()>& call) {
    QStringList names;
    QTimer timer;
    timer.callOnTimeout([&] {
        if (QWidget* m = QApplication::activeModalWidget()) {
            names << m->objectName();
            m->close();
        }
    });
    timer.start(5);
    call();
    return names;
}

class ShellTest : public QObject {
    Q_OBJECT
private slots:
    void settingsWrittenBackAsRead() {
        TestSettings t;
        t.clearFirstRun();
        AppState s;
        PromptRecorder p;
        bool first = false;
        // Only a caller that asks about the first start marks it done (the CLI does not ask).
        QVERIFY(Settings::LoadSettings(s, p) && t.firstRunValue().isEmpty());
        QVERIFY(Settings::LoadSettings(s, p, &first) && first);
        QCOMPARE(fields(s), "\\\\.\\COM1 9600 1 0 0 0 d:");
        QVERIFY(Settings::LoadSettings(s, p, &first) && !first);
        QVERIFY(Settings::SaveSettings(s, p) && p.shown.isEmpty());
        QCOMPARE(stored(t), "COM1 9600 1 0 0 0 d:");
        for (QString text : {"COM7 19200 0.5 1 0 1 e:", "/dev/ttyUSB0 1200 3600 0 1 0 /mnt/cd"}) {
            for (int i = 0; i < 7; ++i)
                t.set(keys[i], text.section(' ', i, i));
            QVERIFY(Settings::LoadSettings(s, p));
            for (const char* key : keys)
                t.set(key, "");
            QVERIFY(Settings::SaveSettings(s, p));
            QCOMPARE(stored(t), text);
        }
    }

    // A value that cannot be read stops the load there with one message and no first-run check;
    // a settings file of noise loads as written after it or, if the store gives up, as new.
    void badSettings() {
        TestSettings t;
        t.clearFirstRun();
        t.set("COM", "COM4");
        t.set("Baud", "abc");
        AppState s;
        PromptRecorder p;
        bool first = true;
        QVERIFY(!Settings::LoadSettings(s, p, &first) && !first && t.firstRunValue().isEmpty());
        QCOMPARE(p.texts(), QStringList{Settings::kRetrieveError});
        QCOMPARE(fields(s), "\\\\.\\COM4 0 0 0 0 0 ");
        quint32 noise[16384];
        QRandomGenerator(11).fillRange(noise);
        QFile file(QSettings("Telvio", "Telvio").fileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(noise), sizeof noise);
        file.write("\n[Settings]\nCOM=/dev/ttyS4\nLogInvterval=5\n");
        file.close();
        QVERIFY(Settings::LoadSettings(s, p));
        QVERIFY(QStringList({"\\\\.\\/dev/ttyS4 9600 5 0 0 0 d:", "\\\\.\\COM1 9600 1 0 0 0 d:"})
                    .contains(fields(s)));
        // A value of another type, as another program may leave it.
        QSettings("Telvio", "Telvio").setValue("Settings/mS", QVariantMap());
        QVERIFY(!Settings::LoadSettings(s, p) && p.shown.size() == 2);
        // A file the store cannot parse is reported, then moved aside (never lost) at the next
        // save, which writes a fresh one.
        TestSettings fresh;
        fresh.set("COM", "COM7");
        QFile broken(QSettings("Telvio", "Telvio").fileName());
        QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("[Settings\nCOM=COM7\n") > 0);
        broken.close();
        QVERIFY(!Settings::LoadSettings(s, p) && Settings::SaveSettings(s, p));
        const QFileInfo aside = QFileInfo(broken).dir().entryInfoList({"*.broken*"}).value(0);
        QVERIFY(p.shown.last().text.contains(aside.filePath()) && aside.size() == 19);
        QCOMPARE(fresh.value("Baud"), "9600");
    }

    // Start-up goes on after a bad setting (no wizard on this first run) to the connection
    // attempt; settings are never written at exit.
    void startUpAndExit() {
        WindowFixture f;
        f.settings.clearFirstRun();
        f.settings.set("COM", QString(10000, 'x'));
        f.settings.set("Baud", "abc");
        QCOMPARE(modalsDuring([&] { f.start(); }), QStringList{"frmSerialPortUnavailable"});
        QCOMPARE(f.prompts.texts(), QStringList{Settings::kRetrieveError});
        QCOMPARE(f.window->windowTitle(), "  Telvio  v1.36");
        const QRect screen = f.window->screen()->geometry();
        QCOMPARE(f.window->frameGeometry().topLeft(),
                 screen.topLeft() + QPoint(1, 1) * twipsToPixels(1000));
        // The width keeps its minimum on this screen.
        QCOMPARE(f.window->height(), screen.height() - twipsToPixels(3000));
        QVERIFY(f.c().mnuDetectMeter->isEnabled());
        f.c().mnuExit->trigger();
        QVERIFY(f.exited && f.settings.value("Baud") == "abc");
    }

    void commandStates() {
        WindowFixture f;
        MainWindow& w = f.createWindow();
        const MainControls& c = w.controls();
        w.show();
        QStringList off, hidden;
        for (QObject* o : w.findChildren<QObject*>(QRegularExpression("^(cmd|mnu)"))) {
            auto* a = qobject_cast<QAction*>(o);
            auto* b = qobject_cast<QPushButton*>(o);
            if ((a && !a->isVisible()) || (b && !b->isVisible()))
                hidden << o->objectName().mid(3);
            else if ((a && !a->isEnabled()) || (b && !b->isEnabled()))
                off << o->objectName().mid(3);
        }
        off.sort();
        hidden.sort();
        QCOMPARE(
            off.join(' '),
            "Clear Copy CurrentData DetectMeter DisplayAction EditAction EraseLog EraseLog "
            "Find GLPData Listen LoggedData Print Print Report Save SaveFile SelectAll UndoClear");
        QCOMPARE(hidden.join(' '), "DisableLogging EnableLogging K5Off K5On MaxMin MaxMin "
                                   "StartStirring StopCurrentData StopStirring Voltage");

        // The voltage display is not running: nothing changes.
        c.RichTextBox1->setPlainText("Meter Battery Voltage = 6.3V");
        w.StopVoltageDisplay();
        QVERIFY(!c.RichTextBox1->toPlainText().isEmpty());
    }

    // The command states as one function of the link, the run, the meter's capabilities and the
    // workspace: what is enabled, and what is hidden, in each situation of the window.
    void commandStateTable() {
        using namespace CommandStates;
        static const char* const names[] = {
            "Open",     "Save",      "Print",    "Listen",     "Current", "Stop",
            "Logged",   "Erase",     "GLP",      "MaxMin",     "Help",    "EnLog",
            "DisLog",   "StartStir", "StopStir", "K5On",       "K5Off",   "mFile",
            "mEdit",    "mDisplay",  "mSetup",   "mHelp",      "iSave",   "iPrint",
            "iReport",  "iDetect",   "iErase",   "iSelectAll", "iClear",  "iFind",
            "iCurrent", "iLog",      "iGLP",     "iVoltage",   "iMaxMin", "iListen"};
        static_assert(std::size(names) == kCommandCount);
        const auto shown = [](const Inputs& in) {
            QStringList on, hidden;
            const States s = compute(in);
            for (std::size_t i = 0; i < kCommandCount; ++i) {
                if (!s[i].visible)
                    hidden << names[i];
                else if (s[i].enabled)
                    on << names[i];
            }
            return on.join(' ') + " | " + hidden.join(' ');
        };
        Inputs plain; // a meter with a log and GLP records
        plain.known = plain.meter.hasLog = plain.meter.hasGLP = true;
        Inputs k5 = plain; // a K5 meter with stirrer and automatic logging, readings shown
        k5.meter.isK5Family = k5.meter.canStir = k5.meter.canAutoLog = true;
        k5.workspaceHasText = true;
        Inputs percent = plain; // no log, max/min and voltage
        percent.meter.hasLog = false;
        percent.meter.hasMaxMin = percent.meter.reportsVoltage = true;
        const auto with = [](Inputs in, Link link, Run run = Run::None) {
            in.link = link;
            in.run = run;
            return in;
        };
        const QString model = " EnLog DisLog StartStir StopStir K5On K5Off";
        const QString items = " iCurrent iLog iGLP iListen";
        const QString text = " Save Print";
        const QString textItems = " iSave iPrint iReport";
        const QString editItems = " iSelectAll iClear iFind";
        // After a reset or a power-off, what the workspace holds can still be saved.
        const QString closedWithText = "Open" + text + " Help K5On mFile mEdit mSetup mHelp" +
                                       textItems + " iDetect" + editItems + items;
        // clang-format off
        const std::pair<Inputs, QString> rows[] = {
            // Before any meter answered: its commands are shown, disabled.
            {Inputs{}, "Open Help mFile mSetup mHelp" + items + " | Stop MaxMin" + model +
                       " iVoltage iMaxMin"},
            {with(plain, Link::Connected), "Open Listen Current Logged Erase GLP Help mFile "
             "mDisplay mSetup mHelp iErase" + items + " | Stop MaxMin" + model + " iVoltage iMaxMin"},
            {with(k5, Link::Connected), "Open" + text + " Listen Current Logged Erase GLP Help" +
             model + " mFile mEdit mDisplay mSetup mHelp" + textItems + " iErase" + editItems +
             items + " | Stop MaxMin iVoltage iMaxMin"},
            {with(percent, Link::Connected), "Open Listen Current GLP MaxMin Help mFile mDisplay "
             "mSetup mHelp iCurrent iGLP iVoltage iMaxMin iListen | Stop Logged Erase" + model +
             " iErase iLog"},
            // While a run fills the workspace only Stop works; the running command's button
            // gives Stop its place.
            {with(k5, Link::Connected, Run::Log), "Stop" + items + " | Logged MaxMin iVoltage iMaxMin"},
            {with(k5, Link::Connected, Run::RealTime), "Stop" + items + " | Current MaxMin iVoltage iMaxMin"},
            {with(plain, Link::Connected, Run::Listen), "Stop" + items + " | Listen MaxMin" +
             model + " iVoltage iMaxMin"},
            // Power On wakes a K5 meter after a reset or a power-off, not one lost in a run.
            {with(k5, Link::Unconnected), closedWithText + " | Stop MaxMin iErase iVoltage iMaxMin"},
            {with(k5, Link::ShutDown), closedWithText + " | Stop MaxMin iErase iVoltage iMaxMin"},
            {with(k5, Link::MeterLost), QString(closedWithText).remove(" K5On") +
             " | Stop MaxMin iErase iVoltage iMaxMin"},
            // A status error hides what depends on the model; Detect Meter stays off, as it does
            // while the meter is looked for.
            {with(k5, Link::StatusError), "Open" + text + " Help mFile mEdit mSetup mHelp" +
             textItems + editItems + items + " | Stop MaxMin" + model + " iErase iVoltage iMaxMin"},
            {with(k5, Link::Searching), QString(closedWithText).remove(" iDetect") +
             " | Stop MaxMin iErase iVoltage iMaxMin"},
        };
        // clang-format on
        for (const auto& [in, expected] : rows)
            QCOMPARE(shown(in), expected);
        // A meter without a log: Logged Data is enabled but stays hidden.
        QVERIFY(compute(with(percent, Link::Connected))[LoggedData].enabled);
    }

    void wizardAndSavePrompt() {
        WindowFixture f;
        MainWindow& w = f.createWindow();
        const MainControls& c = w.controls();
        QCOMPARE(modalsDuring([&] { w.RunSetupWizard(); }), QStringList());
        QCOMPARE(f.prompts.texts(),
                 {"Welcome to Telvio setup wizard.  Would you like to continue?\r\n\r\n"});
        f.prompts.answerNext(Prompts::Answer::Yes);
        QCOMPARE(modalsDuring([&] { w.RunSetupWizard(); }),
                 QStringList({"frmFormatDisplay", "frmCommsPort"}));
        QCOMPARE(f.prompts.texts().last(), "Telvio is configured.\r\n");

        const QString lost = "Data will be lost!  Would you like to save now?";
        // Display kind, mode, saved, empty, asks.
        // clang-format off
        using Kind = WorkspaceModel::Kind;
        const struct {
            Kind mark;
            QString mode;
            bool saved, empty, asks;
        } rows[] = {
            {Kind::RealTime, "", 0, 0, 1}, {Kind::Listen, "", 0, 0, 1}, {Kind::Log, "", 0, 0, 0},
            {Kind::RealTime, "", 1, 0, 0}, {Kind::RealTime, "", 0, 1, 0}, {Kind::RealTime, "RealTime", 0, 0, 0},
            {Kind::RealTime, "Listen", 0, 0, 1}, {Kind::Listen, "Listen", 0, 0, 0}, {Kind::Listen, "RealTime", 0, 0, 1}};
        // clang-format on
        for (const auto& row : rows) {
            w.markDisplay(row.mark);
            c.RichTextBox1->setPlainText(row.empty ? "" : "10:15:00 7.00 pH");
            w.workspaceModel().setSaved(row.saved);
            c.lblHeader->setText("Time pH");
            f.prompts.clear();
            w.PromptSaveAndClear(row.mode);
            QCOMPARE(f.prompts.saw(lost), row.asks);
            QCOMPARE(c.RichTextBox1->toPlainText().isEmpty(), row.asks || row.empty);
            QCOMPARE(c.lblHeader->text().isEmpty(), row.asks);
            QCOMPARE(w.workspaceModel().saved(), row.asks || row.saved);
        }
        // Closing the window asks as exit does.
        w.show();
        c.RichTextBox1->setPlainText("reading");
        w.workspaceModel().setSaved(false);
        w.close();
        QVERIFY(f.exited && f.prompts.saw(lost));
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
