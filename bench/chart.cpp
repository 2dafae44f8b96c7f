// The chart window beside the workspace: opening it on a 10,000-line log (time and memory), the
// cost of the 10,000th point of a real-time run (append, the chart's pass and its repaint), a
// real-time run every second with the chart open (each "?D" within 20 ms of its due time) and a
// listen burst of 10,000 lines at 115,200 baud with the chart open. Takes about two minutes.
#include "ReadingsBench.h"

#include "core/readings/LogLineFormat.h"
#include "desktop/chart/ChartWindow.h"
#include "desktop/readings/ListenMode.h"
#include "desktop/readings/ReadingCommands.h"
#include "desktop/readings/RealTimeRun.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <algorithm>
#include <cmath>
#include <sys/prctl.h>
#include <unistd.h>

using namespace readingsbench;

namespace {

double residentMegabytes() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1048576.0 : 0;
}

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

qsizetype pointCount(const ChartWindow& chart) {
    qsizetype n = 0;
    for (const QString& unit : chart.units())
        n += chart.points(unit).size();
    return n;
}

} // namespace

int main(int argc, char** argv) {
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0); // exact pacing in the simulated meter's thread
    QApplication app(argc, argv);
    const int readings = argc > 1 ? std::max(2, atoi(argv[1])) : 60;
    BenchWindow b;
    if (!b.start(QStringLiteral("plain")))
        return 2;
    MainWindow& w = *b.window;
    AppState& s = w.state();
    const MainControls& c = w.controls();
    const auto records = metersim::Meter::generateLog(b.meter->profile(), 10000);

    // A downloaded log of 10,000 lines, then the chart opened on it.
    QString log;
    for (const QByteArray& r : records)
        log += LogLineFormat::reformat(QString::fromLatin1(r), {}).value_or(QString()) + '\n';
    WorkspaceModel& workspace = w.workspaceModel();
    w.markDisplay(WorkspaceModel::Kind::Log);
    workspace.setText(log);
    c.RichTextBox1->setPlainText(log);
    QCoreApplication::processEvents();
    const double before = residentMegabytes();
    QElapsedTimer t;
    t.start();
    w.ShowChart();
    ChartWindow& chart = *w.chartWindow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const double openMs = t.nsecsElapsed() / 1e6;
    const double added = residentMegabytes() - before;
    std::printf("chart of a 10,000-line log: opened in %.1f ms, %.1f MB more resident memory, "
                "%lld points in %lld panels (targets 300 ms, 30 MB)\n",
                openMs, added, static_cast<long long>(pointCount(chart)),
                static_cast<long long>(chart.units().size()));

    // A real-time run's lines, one by one; each of the last 200 timed from its append to the
    // window drawn with it, with the chart closed and then open: the difference is the chart's.
    const auto lineCosts = [&](bool open) {
        open ? w.ShowChart() : chart.hide();
        c.RichTextBox1->clear();
        workspace.clear();
        w.markDisplay(WorkspaceModel::Kind::RealTime);
        QList<double> costs;
        for (int i = 0; i < 10000; ++i) {
            const QString line =
                LogLineFormat::reformat(QString::fromLatin1(records[i]), {}).value_or(QString());
            t.restart();
            workspace.append(line + '\n', b.clock.wallNow().toMSecsSinceEpoch());
            if (i >= 9800 || i % 50 == 49) {
                chart.feed().flush();
                // The scenes' and the views' updates, then the repaint they ask for.
                QCoreApplication::processEvents();
                QCoreApplication::processEvents();
            }
            if (i >= 9800)
                costs.append(t.nsecsElapsed() / 1e6);
        }
        return median(costs);
    };
    const double closedMs = lineCosts(false);
    const double openMs2 = lineCosts(true);
    const double pointMs = openMs2 - closedMs;
    std::printf("real-time lines 9,801 to 10,000 (2 points each): median %.2f ms per line with "
                "the chart open, %.2f ms with it closed: the chart adds %.2f ms; %lld points "
                "(target 2 ms)\n",
                openMs2, closedMs, pointMs, static_cast<long long>(pointCount(chart)));
    c.RichTextBox1->clear();
    workspace.clear();

    // A real-time run every second with the chart open.
    s.logInterval = 1;
    s.runActive = true;
    w.readings().realTime().StartRealTimeRun();
    if (!waitFor([&] { return s.lineCount >= readings || !s.runActive; }, (readings + 10) * 1000))
        return 2;
    w.readings().cmdStopCurrentData_Click();
    const QList<double> times = b.meter->commandTimes("?D\r");
    double worst = 0;
    for (int n = 0; n < readings && n < times.size(); ++n)
        worst = std::max(worst, std::fabs((times[n] - times[0] - n) * 1000.0));
    std::printf("real-time, %d readings every 1 s with the chart open (%lld points): worst "
                "offset %.2f ms (target 20 ms)\n",
                readings, static_cast<long long>(pointCount(chart)), worst);

    // A listen burst with the chart open ("closed" as the second argument: kept closed, for
    // the figure without it).
    if (argc > 2 && QByteArray(argv[2]) == "closed")
        chart.hide();
    w.readings().listen().ListenForData();
    const int lines = 10000;
    const int baud = 115200;
    QByteArray burst;
    for (int i = 1; i <= lines; ++i)
        burst += (i > 1 ? QByteArray("\n") : QByteArray()) +
                 QByteArray::number(i).rightJustified(5, '0') +
                 "   1.413mS  25.0C 01/03/2004 08:00:00\r";
    b.meter->setBaud(baud);
    const qsizetype start = workspace.text().size();
    t.restart();
    b.meter->sendUnsolicited(burst);
    const double wire = double(burst.size()) * 10.0 / baud;
    const bool whole = waitFor([&] { return workspace.text().size() - start >= burst.size(); },
                               int(wire * 3000) + 30000);
    const double took = t.nsecsElapsed() / 1e9;
    chart.feed().flush();
    std::printf("listen burst of %d lines at %d baud with the chart open: %s in %.2f s (wire "
                "time %.2f s, target 1 %% over it), chart holds %lld points\n",
                lines, baud, whole ? "arrived whole" : "DID NOT ARRIVE", took, wire,
                static_cast<long long>(pointCount(chart)));
    w.readings().cmdStopCurrentData_Click();

    std::printf("RESULT chart_log_10000_open_ms %.1f ms 300\n", openMs);
    std::printf("RESULT chart_log_10000_added_mb %.1f MB 30\n", added);
    std::printf("RESULT chart_point_10000_median_ms %.2f ms 2\n", pointMs);
    std::printf("RESULT chart_realtime_worst_offset_ms %.2f ms 20\n", worst);
    std::printf("RESULT chart_listen_burst_10000_s %.2f s %.2f\n", took, wire * 1.01);
    return whole && openMs < 300 && pointMs < 2 && worst <= 20 ? 0 : 1;
}
