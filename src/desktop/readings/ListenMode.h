#pragma once

#include "desktop/link/MeterServices.h"

#include <QObject>
#include <QString>
#include <QStringList>

class Exchange;

// Listen mode: the session takes the lines the meter prints by itself; each is appended as its
// CR arrives. An idle line costs no processor time.
class ListenMode : public QObject {
    Q_OBJECT
public:
    ListenMode(const MeterServices& services, Exchange& exchange);

    // cmdListen and mnuListen: starts listening and returns; Stop ends it.
    void ListenForData();
    bool isListening() const { return listening_; }
    // No more lines are taken; a line without its CR yet is dropped.
    void stopListening();
    // After Stop has restored the window: an empty workspace loses the check mark.
    void afterStop();

private:
    void onLines(const QStringList& lines);
    // The port failed while listening: listening ends with the link dialog.
    void fail();

    MeterServices w_;
    Exchange& exchange_;
    AppState& s_;
    bool listening_ = false;
};
