// Round trips against the simulated meter over a real pseudo-terminal: the status exchange,
// a 10,000-record log download with acknowledgements, and what an idle meter costs in CPU.
#include "BareLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSerialPort>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Adds user and system time of the whole process, all its threads included; seconds and
// microseconds are summed apart, then joined.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    metersim::Meter meter(metersim::profile("k50"));
    meter.setLogRecords(metersim::Meter::generateLog(meter.profile(), 10000));
    if (!meter.start()) {
        std::fprintf(stderr, "meter: %s\n", qPrintable(meter.errorString()));
        return 1;
    }
    QSerialPort port;
    port.setPortName(meter.portPath());
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "open: %s\n", qPrintable(port.errorString()));
        return 1;
    }
    // One buffer is handed to every readLine and downloadLog call below, so the status loop and
    // the download share it.
    QByteArray pending;

    // This is the exact reply the profile gives for 10,000 records; any other line ends the run
    // with exit code 1.
    const QByteArray status = meter.profile().statusReply(10000);
    std::vector<double> trips;
    QElapsedTimer timer;
    for (int i = 0; i < 2000; ++i) {
        timer.start();
        port.write("?S\r");
        if (barelink::readLine(port, pending) != status) {
            std::fprintf(stderr, "unexpected status reply\n");
            return 1;
        }
        trips.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    // After sorting the 2,000 trips, the median is element 1,000 and the 99th percentile is
    // element 1,980.
    std::sort(trips.begin(), trips.end());
    std::printf("status round trip: median %.0f us, 99th percentile %.0f us (%zu trips)\n",
                trips[trips.size() / 2], trips[trips.size() * 99 / 100], trips.size());

    timer.start();
    double cpu = cpuSeconds();
    // A negative count means the download failed; the time and CPU figures cover only this call.
    const int records = barelink::downloadLog(port, pending);
    if (records < 0)
        return 1;
    std::printf("log download: %d records acknowledged one by one in %.2f s, %.2f s CPU\n", records,
                double(timer.elapsed()) / 1000.0, cpuSeconds() - cpu);

    cpu = cpuSeconds();
    // The main thread sleeps, so the process CPU over these 2 s is what the meter costs while
    // nothing is asked of it.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::printf("idle meter for 2 s: %.4f s CPU\n", cpuSeconds() - cpu);
    return 0;
}
