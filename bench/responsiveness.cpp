// How long the window's event loop goes without running events while the main window talks to
// the simulated meter: a 10,000-record log download, a busy meter re-sent to for the 12-second
// window of a K5 power-off, a command the meter never answers, and a 1-second real-time run.
// A 2 ms precise timer on the window's thread ticks throughout; a figure is the longest time
// between two ticks, from just before the click until the operation is over.
#include "ReadingsBench.h"

#include "desktop/link/Exchange.h"
#include "desktop/shell/MainControls.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <vector>

using namespace readingsbench;

namespace {

// Keeps the time of every tick. It also answers the modal dialogs an operation brings up (the
// interval dialog with 1 s, anything else closed), so no dialog waits for a person.
class Probe {
public:
    Probe() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start(2);
    }
    qint64 now() const { return clock_.nsecsElapsed(); }
    const std::vector<qint64>& ticks() const { return ticks_; }

private:
    void tick() {
        ticks_.push_back(now());
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal->objectName() == QLatin1String("frmRealTimeInterval")) {
            modal->findChild<QLineEdit*>(QStringLiteral("txtLogInterval"))->setText("1");
            modal->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            std::fprintf(stderr, "  [dialog] %s closed\n", qPrintable(modal->objectName()));
            dialog->reject();
        }
    }

    QTimer timer_;
    QElapsedTimer clock_;
    std::vector<qint64> ticks_;
};

// The longest gap in ms from the last tick before click() to the first tick after over() holds,
// or -1 when the operation did not end within timeoutMs. While a click holds the thread, no tick
// comes until it returns: that wait is the gap between the last tick before the click and the
// first one after it.
double longestGap(const char* what, const std::function<void()>& click,
                  const std::function<bool()>& over, int timeoutMs) {
    Probe probe;
    idleFor(50);
    const qint64 clicked = probe.now();
    const size_t first = probe.ticks().size() - 1; // the last tick before the click
    click();
    const qint64 returned = probe.now();
    const size_t atReturn = probe.ticks().size();
    const bool ended =
        waitFor([&] { return over() && probe.ticks().size() > atReturn; }, timeoutMs) &&
        waitFor([&, n = probe.ticks().size()] { return probe.ticks().size() > n; }, 1000);
    const std::vector<qint64>& t = probe.ticks();
    size_t at = first + 1; // the tick that ends the longest gap
    for (size_t i = first + 1; i < t.size(); ++i)
        if (t[i] - t[i - 1] > t[at] - t[at - 1])
            at = i;
    const qint64 gap = t[at] - t[at - 1];
    std::printf("%s: %.1f s; the click returned after %.1f s with %zu ticks during it; longest "
                "gap %.1f ms from %+.2f s%s\n",
                what, (t.back() - clicked) / 1e9, (returned - clicked) / 1e9, atReturn - first - 1,
                gap / 1e6, (t[at - 1] - clicked) / 1e9, ended ? "" : " (did not end)");
    return ended ? gap / 1e6 : -1;
}

// Starts a window against a meter with that profile, prepares the meter, clicks the button and
// prints the figure once over() holds and no exchange runs. Prompts are counted from the click.
bool figure(const char* name, const char* what, const char* profile,
            const std::function<void(BenchWindow&)>& prepare, QPushButton* MainControls::*button,
            const std::function<bool(BenchWindow&)>& over, int timeoutMs = 30000) {
    BenchWindow b;
    if (!b.start(QString::fromLatin1(profile)))
        return false;
    prepare(b);
    b.prompts.count = 0;
    const double ms = longestGap(
        what, [&] { (b.window->controls().*button)->click(); },
        [&] { return over(b) && !b.window->exchange().inProgress(); }, timeoutMs);
    if (ms >= 0)
        std::printf("RESULT %s %.1f ms 50\n", name, ms);
    return ms >= 0;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const auto prompted = [](BenchWindow& b) { return b.prompts.count > 0; };
    int failed = 0;
    failed += !figure(
        "responsiveness_log_download_gap_ms", "log download, 10000 records", "plain",
        [](BenchWindow& b) {
            b.meter->setLogRecords(metersim::Meter::generateLog(b.meter->profile(), 10000));
        },
        &MainControls::cmdLoggedData,
        [](BenchWindow& b) { return b.window->workspaceModel().text().count('\n') >= 10000; });
    // The power-off message gives the "?K" reply the 12-second window; the meter stays busy
    // beyond it, and the busy prompt that follows is answered Cancel.
    failed += !figure(
        "responsiveness_busy_window_gap_ms", "K5 power-off, meter busy", "k5ac",
        [](BenchWindow& b) { b.meter->setBusyCount(1 << 30); }, &MainControls::cmdK5Off, prompted);
    // A command the meter never answers: 2 s for the reply, 2 s for the re-sent one, then the
    // prompt (answered Cancel).
    failed += !figure(
        "responsiveness_reply_timeout_gap_ms", "start stirring, silent meter", "k5ac",
        [](BenchWindow& b) { b.meter->setSilent(true); }, &MainControls::cmdStartStirring,
        prompted);
    // Current Data every second (the probe answers the interval dialog); Stop after ten readings.
    bool stopped = false;
    failed += !figure(
        "responsiveness_realtime_gap_ms", "real-time run, 1 s, 10 readings", "plain",
        [](BenchWindow&) {}, &MainControls::cmdCurrentData,
        [&](BenchWindow& b) {
            if (!stopped && b.window->state().lineCount >= 10) {
                stopped = true;
                b.window->controls().cmdStopCurrentData->click();
            }
            return stopped && !b.window->state().runActive;
        });
    return failed == 0 ? 0 : 1;
}
