// The journal of a run: the cost of appending line 10,000 of a real-time run (median and 99th
// percentile of lines 9,001-10,000), and the processor time of the journal (writes and its
// once-a-second disk synchronisation) while lines arrive at the pace of a 115,200-baud burst.
//   bench_journal [SECONDS]   (default 10 s of paced lines)
#include "ReadingsBench.h"

#include "core/journal/RunJournal.h"

#include <QCoreApplication>
#include <algorithm>

using namespace readingsbench;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir;
    const QString line = QStringLiteral("01/03/2004 08:00:00  10000  1.413mS  25.0C\n");
    QString error;

    RunJournal journal;
    if (!journal.open(dir.path(), {"real-time", "ttyUSB0", QDateTime::currentDateTime(), ""},
                      error))
        return 2;
    QList<double> ms;
    QElapsedTimer t;
    for (int n = 1; n <= 10000; ++n) {
        t.start();
        if (!journal.append(line, error))
            return 2;
        ms << t.nsecsElapsed() / 1e6;
        QCoreApplication::processEvents(); // lets the once-a-second sync run as in a run
    }
    const double last = ms.constLast();
    QList<double> tail = ms.mid(9000);
    std::sort(tail.begin(), tail.end());
    const double median = tail[tail.size() / 2];
    const double p99 = tail[tail.size() * 99 / 100];
    journal.close();

    // A burst: one 48-byte line every 4.2 ms, as at 115,200 baud.
    RunJournal burst;
    if (!burst.open(dir.path(), {"listen", "ttyUSB0", QDateTime::currentDateTime(), ""}, error))
        return 2;
    const int intervalMs = 4;
    int lines = 0;
    // Processor share of the paced lines for that long, with or without the journal.
    auto paced = [&](bool journalOn) {
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        QObject::connect(&pace, &QTimer::timeout, [&] {
            const QString text = QStringLiteral("%1   1.413mS  25.0C 01/03/2004 08:00:00\r\n")
                                     .arg(++lines, 5, 10, QLatin1Char('0'));
            if (journalOn)
                burst.append(text, error);
        });
        const double cpu0 = cpuSeconds();
        QElapsedTimer wall;
        wall.start();
        pace.start(intervalMs);
        idleFor(seconds * 1000);
        return (cpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9) * 100;
    };
    const double without = paced(false);
    lines = 0;
    const double with = paced(true);
    const double share = with - without;
    burst.close();

    std::printf("journal append: line 10,000 %.4f ms; lines 9,001-10,000 median %.4f ms, 99th "
                "percentile %.4f ms (targets 0.1 ms, 2 ms)\n",
                last, median, p99);
    std::printf("journal during a %d-s burst (%d lines, one every %d ms): %.2f %% of one core "
                "for writes and disk synchronisation (%.2f %% with the journal, %.2f %% for the "
                "pacing alone)\n",
                seconds, lines, intervalMs, share, with, without);
    std::printf("RESULT journal_append_median_ms %.4f ms 0.1\n", median);
    std::printf("RESULT journal_append_p99_ms %.4f ms 2\n", p99);
    std::printf("RESULT journal_burst_cpu_pct %.2f %% 1\n", share);
    return 0;
}
