// 10,000 "?S" exchanges with the simulated meter through the core's exchange, again with the
// communication trace on, and the processor time of a 2-second wait for a reply that never comes.
#include "core/Prompts.h"
#include "core/link/CommTrace.h"
#include "core/link/CommandExchange.h"
#include "core/link/QtSerialLine.h"
#include "core/settings/SystemClock.h"

#include <Meter.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {
class SilentPrompts : public Prompts {
public:
    Answer show(const QString&, Icon, Buttons, bool) override { return Answer::Cancel; }
};

class NoHost : public LinkHost {
public:
    void endProgress() override {}
    void linkReset() override {}
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Round trip of the bare line (write, wait for the CR): the meter's own reply time.
double bareRoundTripUs(QtSerialLine& line, int n) {
    std::vector<double> times;
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        line.write("?S\r");
        for (;;) {
            int c = line.readByte();
            if (c == 13)
                break;
            if (c <= 0)
                line.waitForByte(2000);
        }
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
    }
    std::sort(times.begin(), times.end());
    std::printf("bare line round trip 99th pct %.1f us\n", times[times.size() * 99 / 100]);
    return times[times.size() / 2];
}

// Round trips of n "?S" exchanges, sorted; empty when one failed.
std::vector<double> exchangeTimesUs(CommandExchange& exchange, int n) {
    std::vector<double> times;
    times.reserve(n);
    QElapsedTimer t;
    for (int i = 0; i < n; ++i) {
        t.start();
        exchange.WriteCommand(QStringLiteral("?S\r"));
        exchange.SendCommand();
        times.push_back(double(t.nsecsElapsed()) / 1000.0);
        if (exchange.failed() || !exchange.reply().endsWith(QLatin1Char('\r'))) {
            std::fprintf(stderr, "exchange %d failed\n", i);
            return {};
        }
    }
    std::sort(times.begin(), times.end());
    return times;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int n = 10000;
    metersim::Meter meter(metersim::profile(QStringLiteral("plain")));
    if (!meter.start()) {
        std::fprintf(stderr, "meter: %s\n", qPrintable(meter.errorString()));
        return 1;
    }
    SilentPrompts prompts;
    SystemClock clock;
    QtSerialLine line;
    NoHost host;
    CommandExchange exchange(line, clock, prompts, host);
    if (line.open(meter.portPath(), QStringLiteral("baud=9600 parity=N data=8 stop=1")) != 0)
        return 1;

    const double bareUs = bareRoundTripUs(line, 2000);

    // The exchange of every command: send, then wait for the one reply line.
    const double cpu0 = cpuSeconds();
    const std::vector<double> times = exchangeTimesUs(exchange, n);
    const double cpu = cpuSeconds() - cpu0;
    if (times.empty())
        return 1;
    const double median = times[times.size() / 2];
    const double p99 = times[times.size() * 99 / 100];

    // The same with every byte going to a trace file.
    QTemporaryDir folder;
    CommTrace trace;
    if (!trace.start(CommTrace::newFileName(folder.path())))
        return 1;
    line.setTrace(&trace);
    const std::vector<double> traced = exchangeTimesUs(exchange, n);
    line.setTrace(nullptr);
    trace.stop();
    if (traced.empty())
        return 1;

    // A 2-second wait for a reply that never comes.
    meter.setSilent(true);
    exchange.setReadTimeout(2.0);
    const double wait0 = cpuSeconds();
    exchange.ReadReply();
    const double waitCpuMs = (cpuSeconds() - wait0) * 1000.0;

    std::printf("exchanges                 %d\n", n);
    std::printf("round trip median         %.1f us\n", median);
    std::printf("round trip 99th pct       %.1f us\n", p99);
    std::printf("bare line round trip      %.1f us (meter's own reply time)\n", bareUs);
    std::printf("program CPU per exchange  %.1f us\n", cpu * 1e6 / n);
    std::printf("RESULT exchange_added_ms %.4f ms 0.2\n", std::max(0.0, median - bareUs) / 1000.0);
    std::printf("RESULT exchange_p99_ms %.4f ms 2\n", p99 / 1000.0);
    std::printf("traced round trip median  %.1f us\n", traced[traced.size() / 2]);
    std::printf("RESULT exchange_trace_p99_ms %.4f ms 2\n",
                traced[traced.size() * 99 / 100] / 1000.0);
    std::printf("RESULT wait_2s_cpu_ms %.3f ms 20\n", waitCpuMs);
    line.close();
    return 0;
}
