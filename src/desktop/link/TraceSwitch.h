#pragma once

#include "core/link/CommTrace.h"

#include <QObject>

class MainWindow;

// The Setup menu's communication trace: every byte on the window's serial line into a new file
// in the data folder while the item is checked; the switch is remembered in the settings.
class TraceSwitch : public QObject {
    Q_OBJECT
public:
    explicit TraceSwitch(MainWindow& window);
    ~TraceSwitch() override;

    // At start-up: on when the settings say so.
    void resume();
    const CommTrace& trace() const { return trace_; }

private:
    // tell: say where the trace goes.
    void switchTo(bool on, bool tell);
    // A write failed: the trace goes off and the user is told, once no operation runs.
    void tellFailure();

    MainWindow& w_;
    CommTrace trace_;
    QString failure_;
};
