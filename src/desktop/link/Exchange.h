#pragma once

#include "desktop/link/MeterServices.h"

#include <QObject>

// The window's side of the link: the progress display ended before a message, the
// unconnected state after a link reset, and the link dialogs.
class Exchange : public QObject {
    Q_OBJECT
public:
    explicit Exchange(const MeterServices& services);

    // The communication-error dialog frmCommError, modal over the main window. Does nothing
    // when one is already open (a timer tick inside its event loop must not stack another).
    void ShowCommError();
    // The processor-overuse dialog frmCPUOverUse, modal over the main window.
    void ShowCpuOverUse();
    // Closes the port and forgets the meter; the window shows the unconnected state.
    void ResetLink();

    // True while a session operation or a link dialog runs; timer ticks that find it set do
    // nothing.
    bool inProgress() const;

    // The session ended the progress display before a message.
    void endProgress();
    // The session closed the port and forgot the meter: the unconnected state.
    void linkReset();

signals:
    // The user chose Retry in frmCommError: the meter is to be detected again.
    void reconnectWanted();
    // The user chose Setup in frmCommError: the port dialog is to be shown.
    void portSetupWanted();

private:
    MeterServices w_;
    bool commErrorOpen_ = false;
};
