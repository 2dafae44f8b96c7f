#pragma once

#include "core/link/CommTrace.h"

#include <QObject>

class Prompts;
class QAction;
class SessionRunner;

// The Setup menu's communication trace: every byte on the window's serial line into a new file
// in the data folder while the item is checked; the switch is remembered in the settings.
class TraceSwitch : public QObject {
    Q_OBJECT
public:
    // item: the checkable Setup menu item that switches it.
    TraceSwitch(SessionRunner& runner, Prompts& prompts, QAction* item);
    ~TraceSwitch() override;

    // At start-up: on when the settings say so.
    void resume();
    const CommTrace& trace() const { return trace_; }

private:
    // tell: say where the trace goes.
    void switchTo(bool on, bool tell);
    // A write failed: the trace goes off and the user is told, once no operation runs.
    void tellFailure();

    SessionRunner& runner_;
    Prompts& prompts_;
    QAction* item_;
    CommTrace trace_;
    QString failure_;
};
