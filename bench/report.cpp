// A PDF report of a 10,000-line log (about 180 pages): laid out, drawn and written. Target:
// under 10 s.
#include "BenchTimer.h"
#include "LogText.h"
#include "report/ReadingReport.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString text = logText(10000);
    ReportContent content;
    ReadingReport::attribute(content);
    content.meter = {QStringLiteral("CD200"), QStringLiteral("012345"), QStringLiteral("V1.21")};
    content.kind = QStringLiteral("log");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    Samples samples;
    for (int run = 0; run < 3; ++run) {
        BenchTimer t;
        content.table = ReadingTable::fromText(text);
        QString error;
        if (!ReadingReport::write(path, content, error)) {
            std::printf("failed: %s\n", qPrintable(error));
            return 1;
        }
        samples.add(t);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray pdf = file.readAll();
    const qsizetype pages = pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r");
    std::printf("report: 10,000 lines, %lld pages, %lld bytes: median %.0f ms wall, %.0f ms CPU\n",
                static_cast<long long>(pages), static_cast<long long>(pdf.size()),
                samples.wallMedian(), samples.cpuMedian());
    std::printf("RESULT report_10000_lines_ms %.0f ms 10000\n", samples.wallMedian());
    return 0;
}
