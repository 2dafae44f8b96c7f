// The real main window in a process of its own, on a simulated meter's port, running real-time
// readings at 1 s or listen mode, and printing every whole line as the workspace shows it. The
// journal test kills it in the middle of the run.
//   readings_run_child real-time|listen SETTINGS_FOLDER JOURNAL_FOLDER
#include "NoDialogs.h"
#include "PromptRecorder.h"
#include "core/link/QtSerialLine.h"
#include "core/settings/SystemClock.h"
#include "desktop/link/SessionRunner.h"
#include "desktop/readings/JournalKeeper.h"
#include "desktop/shell/MainWindow.h"
#include "support/DialogDriver.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    const bool listen = QByteArray(argv[1]) == "listen";
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QString::fromLocal8Bit(argv[2]));
    // The test's settings hold the meter's port; this program has had its first start.
    QSettings(QStringLiteral("Telvio"),
              QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName())
        .setValue(QStringLiteral("Settings/FirstRun"), QStringLiteral("False"));
    PromptRecorder prompts;
    prompts.onShow = [](const PromptRecorder::Shown& shown) {
        std::fprintf(stderr, "prompt: %s\n", qPrintable(shown.text));
    };
    SystemClock clock;
    QtSerialLine serial;
    NoDialogs dialogs;
    MainWindow window({&prompts, &clock, &serial, &dialogs});
    window.journal().setFolder(QString::fromLocal8Bit(argv[3]));
    const MainControls& c = window.controls();

    qsizetype printed = 0;
    QObject::connect(c.RichTextBox1, &QPlainTextEdit::textChanged, [&] {
        const QString& text = window.workspaceModel().text();
        const qsizetype end = qMax(text.lastIndexOf(u'\n'), text.lastIndexOf(u'\r')) + 1;
        if (end <= printed)
            return;
        std::fputs(text.mid(printed, end - printed).remove(u'\r').toUtf8().constData(), stdout);
        std::fflush(stdout);
        printed = end;
    });
    QTimer begin;
    QObject::connect(&begin, &QTimer::timeout, [&] {
        // Timers run while the window waits for the meter: start once the status display is
        // complete and the command can be pressed.
        QPushButton* command = listen ? c.cmdListen : c.cmdCurrentData;
        if (window.state().modelCode.isEmpty() || window.runner().busy() || !command->isEnabled())
            return;
        begin.stop();
        if (listen) {
            c.cmdListen->click();
        } else {
            DialogDriver::whenModal("frmRealTimeInterval", [](QWidget* d) {
                d->findChild<QLineEdit*>("txtLogInterval")->setText("1");
                DialogDriver::click(d, "cmdOK");
            });
            c.cmdCurrentData->click();
        }
        std::fputs("#running\n", stderr);
        std::fflush(stderr);
    });
    begin.start(20);
    window.start();
    return app.exec();
}
