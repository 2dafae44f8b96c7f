// The archive: what archiving adds to a 10,000-record download (window and tool, archive on and
// off), the "new" check of a download that is nearly all archived, appending a real-time line,
// and an archive of 1,000,000 records of 50 meters (a month's records of one meter, verify, size).
#include "BenchTimer.h"
#include "ReadingsBench.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/archive/ArchiveVerifier.h"
#include "desktop/readings/LogDownload.h"
#include "desktop/readings/ReadingCommands.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace readingsbench;

namespace {
// The record count of every timed download in this program, so the window and tool percentages
// compare the same amount of work.
constexpr int kRecords = 10000;

// The archive a program in use has: made, with its tables, before the download.
bool existingArchive(const QString& path) {
    ArchiveDatabase archive;
    QString error;
    // The database is only opened here and released at return. Its result tells the caller whether
    // the archive file could be made at that path.
    return archive.openFile(path, error);
}

// One download through the window, in ms; archive on or off.
double windowDownload(bool archiving) {
    BenchWindow b;
    if (!b.start(QStringLiteral("plain")))
        return -1;
    b.meter->setLogRecords(metersim::Meter::generateLog(b.meter->profile(), kRecords));
    // Off is reached by triggering the archive menu action once on the new window. On instead
    // creates the default archive beforehand, so the timed span holds the download and not the
    // archive's creation.
    if (!archiving)
        b.window->controls().mnuArchiveReadings->trigger();
    else if (!existingArchive(ArchiveDatabase::defaultPath()))
        return -1;
    // The timer covers only the DownloadLog call, not the window start, detection or log
    // generation above.
    BenchTimer t;
    b.window->readings().logDownload().DownloadLog();
    return t.wallMs();
}

// One telvio-cli log of the same, in ms.
double toolDownload(bool archiving) {
    // A temporary home for the tool. Its data and config folders are pointed inside it below, so
    // the tool's archive and settings stay there.
    QTemporaryDir home;
    metersim::Meter meter(metersim::profile("plain"));
    meter.setLogRecords(metersim::Meter::generateLog(meter.profile(), kRecords));
    if (!meter.start())
        return -1;
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_CONFIG_HOME", home.filePath("config"));
    tool.setProcessEnvironment(env);
    QStringList args{"log", "-p", meter.portPath(), "-o", home.filePath("log.txt")};
    // --no-archive for off. For on, the archive is created beforehand at the path under
    // XDG_DATA_HOME that this benchmark gives the tool, matching the window case.
    if (!archiving)
        args << "--no-archive";
    else if (!existingArchive(home.filePath("data/Telvio/Telvio/archive.sqlite")))
        return -1;
    // Process start-up falls inside the timed span in both cases. That equal extra time is added
    // to each, which pulls the tool's on/off ratio a little toward 1.
    BenchTimer t;
    tool.start(TELVIO_CLI_PATH, args);
    // A run past 60 s or a non-zero exit makes the sample -1, and that value goes into the median
    // as it is.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return -1;
    return t.wallMs();
}

double median(std::vector<double> v) {
    return Samples::median(std::move(v));
}

// Wraps the lines in a heading of that kind with a fixed port name and a span ending 600 s after
// started.
ArchiveItem itemOf(const QString& kind, QStringList lines, const QDateTime& started) {
    ArchiveItem item = ArchiveItem::heading(kind, "ttyUSB0", QString(), started);
    item.lines = std::move(lines);
    item.ended = started.addSecs(600);
    return item;
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    // Archive on and off take turns, three times each, so both meet the same load.
    std::vector<double> windowOn, windowOff, toolOn, toolOff;
    for (int i = 0; i < 3; ++i) {
        windowOff.push_back(windowDownload(false));
        windowOn.push_back(windowDownload(true));
        toolOff.push_back(toolDownload(false));
        toolOn.push_back(toolDownload(true));
    }
    const double wOn = median(windowOn), wOff = median(windowOff);
    const double tOn = median(toolOn), tOff = median(toolOff);
    // Each percentage is on/off minus one: 1,150 ms against 1,000 ms prints +15.0 %.
    std::printf("10,000-record download, archive off / on: window %.0f / %.0f ms (+%.1f %%), "
                "tool %.0f / %.0f ms (+%.1f %%)\n",
                wOff, wOn, (wOn / wOff - 1) * 100, tOff, tOn, (tOn / tOff - 1) * 100);

    QTemporaryDir dir;
    ArchiveRecorder recorder;
    recorder.setLocation(dir.filePath("archive.sqlite"));
    const ArchiveMeter meter{"CP600", "A1", "2.1"};
    QStringList log;
    // 10,010 lines, each kept unique by its leading number, while the day (1 to 28), minute (0 to
    // 59) and decimal repeat. For i = 0 the line carries 1, day 01, minute 00 and 12.0.
    for (int i = 0; i < 10010; ++i)
        log << QStringLiteral("%1  2026-11-%2 10:%3  12.%4 mS  25.0 C")
                   .arg(i + 1, 5)
                   .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                   .arg(i % 60, 2, 10, QLatin1Char('0'))
                   .arg(i % 10);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    recorder.logDownloaded(meter, itemOf(ArchiveKind::kLog, log.mid(0, 10000), now));
    BenchTimer check;
    const auto news = recorder.logDownloaded(meter, itemOf(ArchiveKind::kLog, log, now));
    const double checkMs = check.wallMs();
    std::printf("download of 10,010 records, 10,000 archived: %d new, archived in %.1f ms\n",
                news.fresh, checkMs);

    // A real-time run is opened, then 2,000 lines are appended one call each, stamped 1,000 ms
    // apart in ms since the epoch.
    recorder.runStarted(meter, ArchiveItem::heading(ArchiveKind::kRealTime, "ttyUSB0", {}, now));
    std::vector<double> appends;
    for (int i = 0; i < 2000; ++i) {
        BenchTimer t;
        recorder.runText(log[i] + QLatin1Char('\n'), now.toMSecsSinceEpoch() + i * 1000);
        appends.push_back(t.wallMs());
    }
    recorder.runEnded(now);
    std::sort(appends.begin(), appends.end());
    // With 2,000 sorted samples, the median is element 1,000 and the 99th percentile is element
    // 1,980.
    const double appendMedian = appends[appends.size() / 2];
    const double append99 = appends[appends.size() * 99 / 100];
    std::printf("real-time line appended: median %.3f ms, 99th percentile %.3f ms\n", appendMedian,
                append99);

    // 50 meters, each with 20 monthly downloads of 1,000 records.
    const QString bigPath = dir.filePath("big.sqlite");
    // A separate database in the same temporary folder, filled directly with ArchiveWriter rather
    // than through the recorder.
    ArchiveDatabase big;
    QString error;
    if (!big.openFile(bigPath, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ArchiveWriter writer(big, Attribution::current());
    BenchTimer build;
    const QDateTime first(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
    for (int month = 0; month < 20; ++month) {
        for (int m = 0; m < 50; ++m) {
            QStringList lines;
            for (int r = 0; r < 1000; ++r)
                lines << log[(month * 1000 + r + m) % log.size()];
            qint64 id = 0;
            const ArchiveMeter one{"CP600", QStringLiteral("S%1").arg(m, 3, 10, QLatin1Char('0')),
                                   "2.1"};
            if (!writer.archiveItem(one, itemOf(ArchiveKind::kLog, lines, first.addMonths(month)),
                                    id, error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
    }
    std::printf("1,000,000 records of 50 meters archived in %.1f s\n", build.wallMs() / 1000);
    std::vector<double> queries;
    for (int i = 0; i < 5; ++i) {
        BenchTimer q;
        // S017's month-7 item starts at first.addMonths(7), and the query spans months 7 to 8. It
        // must return exactly that item's 1,000 lines, or the program exits with 1.
        const auto records =
            ArchiveReader(big).records("S017", first.addMonths(7), first.addMonths(8), error);
        queries.push_back(q.wallMs());
        if (!records || records->size() != 1000)
            return 1;
    }
    BenchTimer walk;
    const auto verified = ArchiveVerifier::verify(big);
    const double verifyS = walk.wallMs() / 1000;
    big.close();
    // The write-ahead log file is added so the size includes what is not yet merged into the main
    // file. Dividing by 1e6 turns total bytes into bytes per record for the million records.
    const qint64 bytes = QFileInfo(bigPath).size() + QFileInfo(bigPath + "-wal").size();
    std::printf("one meter's month: %.1f ms; verify %.1f s (%s); %.0f bytes a record on disk\n",
                median(queries), verifyS, qPrintable(ArchiveVerifier::describe(verified)),
                double(bytes) / 1e6);

    std::printf("RESULT archive_window_download_extra_pct %.1f %% 10\n", (wOn / wOff - 1) * 100);
    std::printf("RESULT archive_tool_download_extra_pct %.1f %% 10\n", (tOn / tOff - 1) * 100);
    std::printf("RESULT archive_new_check_ms %.1f ms 200\n", checkMs);
    std::printf("RESULT archive_line_append_median_ms %.3f ms 1\n", appendMedian);
    std::printf("RESULT archive_line_append_p99_ms %.3f ms 5\n", append99);
    std::printf("RESULT archive_month_of_one_meter_ms %.1f ms 100\n", median(queries));
    std::printf("RESULT archive_verify_1m_s %.1f s 30\n", verifyS);
    std::printf("RESULT archive_bytes_per_record %.0f B 200\n", double(bytes) / 1e6);
    // The exit status depends only on the verify result and the count of 10 new records. The
    // timings reach the reader only through the RESULT lines.
    return verified.ok && news.fresh == 10 ? 0 : 1;
}
