/*
 * Turns the communication trace on and off: a CommTrace object living on the session's thread and
 * handed to the line once at construction. The menu item and resume call switchTo, which starts or
 * stops the trace through runner calls and keeps the menu check and the saved setting in step with
 * the outcome. A failed write is kept in failure_ and told once no operation runs, which also
 * turns the trace off.
 */
#include "desktop/link/TraceSwitch.h"

#include "core/Prompts.h"
#include "core/link/SerialLine.h"
#include "core/settings/Settings.h"
#include "desktop/link/SessionRunner.h"

#include <QAction>
#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <utility>

TraceSwitch::TraceSwitch(SessionRunner& runner, Prompts& prompts, QAction* item)
    : runner_(runner), prompts_(prompts), item_(item) {
    // The trace lives where the line's bytes pass: on the session's thread.
    trace_.moveToThread(runner_.session().thread());
    // The trace is handed to the line once; switching only starts and stops it.
    runner_.call([this](MeterSession& s) { s.line().setTrace(&trace_); });
    connect(item_, &QAction::triggered, this, [this](bool on) { switchTo(on, true); });
    // A failed write is told after the exchange it happened in, never inside it.
    connect(
        &trace_, &CommTrace::failed, this,
        [this](const QString& reason) {
            failure_ = reason;
            // During an operation the reason waits for idle; a later failure overwrites an earlier
            // one, so only the last reason is told.
            if (!runner_.busy())
                tellFailure();
        },
        Qt::QueuedConnection);
    connect(&runner_, &SessionRunner::idle, this, [this] {
        if (!failure_.isEmpty())
            tellFailure();
    });
}

TraceSwitch::~TraceSwitch() {
    QThread* home = thread();
    // The line lets go of the trace before it stops and moves back, so no byte reaches it
    // afterwards.
    runner_.call([this, home](MeterSession& s) {
        s.line().setTrace(nullptr);
        trace_.stop();
        trace_.moveToThread(home);
    });
}

void TraceSwitch::tellFailure() {
    // Cleared first, because the idle emitted by switchTo's own session call would otherwise tell
    // the same failure again.
    const QString reason = std::exchange(failure_, QString());
    switchTo(false, false);
    prompts_.show(QStringLiteral("The  communication  trace  could  not  be  written: ") + reason +
                      QStringLiteral(".  The  trace  is  off."),
                  Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
}

// Restores the saved state without the confirmation message.
void TraceSwitch::resume() {
    if (Settings::TraceEnabled())
        switchTo(true, false);
}

void TraceSwitch::switchTo(bool on, bool tell) {
    if (on) {
        const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        const QString path = CommTrace::newFileName(folder);
        // When start fails, the message names the file and its error, and `on` becomes false so
        // the menu item and the setting show the trace off.
        if (!runner_.call([&](MeterSession&) { return trace_.start(path); })) {
            prompts_.show(QStringLiteral("The  communication  trace  cannot  be  written  to  ") +
                              QDir::toNativeSeparators(trace_.fileName()) + QStringLiteral(": ") +
                              trace_.errorString(),
                          Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
            on = false;
        } else if (tell) {
            prompts_.show(QStringLiteral("Every  byte  sent  to  and  received  from  the  meter  "
                                         "is  now  written  to\r\n") +
                              QDir::toNativeSeparators(trace_.fileName()),
                          Prompts::Icon::Information, Prompts::Buttons::Ok);
        }
    } else {
        runner_.call([this](MeterSession&) { trace_.stop(); });
    }
    // The check mark and the setting follow what happened, not what was asked.
    item_->setChecked(on);
    Settings::SetTraceEnabled(on);
}
