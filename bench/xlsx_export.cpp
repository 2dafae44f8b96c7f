// A 10,000-line log to an Excel workbook: the table built from the workspace text and the
// workbook written to a file. Targets: under 1 s, under 50 MB of memory beyond what the log
// text itself takes.
#include "BenchTimer.h"
#include "LogText.h"
#include "xlsx/ReadingWorkbook.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {
// The peak resident memory of the process so far, in MB.
double peakMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}
} // namespace

int main() {
    const QString text = logText(10000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xlsx"));
    const double before = peakMb();
    Samples samples;
    qint64 size = 0;
    for (int run = 0; run < 7; ++run) {
        BenchTimer t;
        QString error;
        const ReadingWorkbook::Sheet sheet{
            {QStringLiteral("CD200"), QStringLiteral("012345"), QStringLiteral("V1.21")},
            QStringLiteral("log"),
            ReadingTable::fromText(text)};
        if (!ReadingWorkbook::write(path, sheet, error)) {
            std::printf("failed: %s\n", qPrintable(error));
            return 1;
        }
        samples.add(t);
        size = QFile(path).size();
    }
    const double extra = peakMb() - before;
    std::printf("xlsx: 10,000 lines, %lld bytes: median %.1f ms wall, %.1f ms CPU; peak memory "
                "%.1f MB above the log text\n",
                static_cast<long long>(size), samples.wallMedian(), samples.cpuMedian(), extra);
    std::printf("RESULT xlsx_10000_lines_ms %.1f ms 1000\n", samples.wallMedian());
    std::printf("RESULT xlsx_10000_lines_extra_memory %.1f MB 50\n", extra);
    return 0;
}
