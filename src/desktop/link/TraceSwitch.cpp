#include "desktop/link/TraceSwitch.h"

#include "core/Prompts.h"
#include "core/link/SerialLine.h"
#include "core/settings/Settings.h"
#include "desktop/shell/MainWindow.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>

TraceSwitch::TraceSwitch(MainWindow& window) : w_(window) {
    w_.serial().setTrace(&trace_);
    connect(w_.controls().mnuCommTrace, &QAction::triggered, this,
            [this](bool on) { switchTo(on, true); });
    // A failed write is told after the exchange it happened in, never inside it.
    connect(
        &trace_, &CommTrace::failed, this,
        [this](const QString& reason) {
            switchTo(false, false);
            w_.prompts().show(
                QStringLiteral("The  communication  trace  could  not  be  written: ") + reason +
                    QStringLiteral(".  The  trace  is  off."),
                Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        },
        Qt::QueuedConnection);
}

TraceSwitch::~TraceSwitch() {
    w_.serial().setTrace(nullptr);
}

void TraceSwitch::resume() {
    if (Settings::TraceEnabled())
        switchTo(true, false);
}

void TraceSwitch::switchTo(bool on, bool tell) {
    if (on) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        if (!trace_.start(CommTrace::newFileName(folder))) {
            w_.prompts().show(
                QStringLiteral("The  communication  trace  cannot  be  written  to  ") +
                    QDir::toNativeSeparators(trace_.fileName()) + QStringLiteral(": ") +
                    trace_.errorString(),
                Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
            on = false;
        } else if (tell) {
            w_.prompts().show(
                QStringLiteral("Every  byte  sent  to  and  received  from  the  meter  "
                               "is  now  written  to\r\n") +
                    QDir::toNativeSeparators(trace_.fileName()),
                Prompts::Icon::Information, Prompts::Buttons::Ok);
        }
    } else {
        trace_.stop();
    }
    w_.controls().mnuCommTrace->setChecked(on);
    Settings::SetTraceEnabled(on);
}
