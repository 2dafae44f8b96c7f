// The archive on a PostgreSQL server of its own (started here, stopped at the end): four
// programs archiving a 10,000-record download of four meters at once against one alone, two
// programs archiving the same meter's download at once, a month of one meter out of 1,000,000
// records, and 10,000 waiting run lines sent when the server is back.
#include "BenchTimer.h"
#include "core/archive/ArchiveReader.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/archive/ArchiveVerifier.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {
constexpr int kRecords = 10000;

// Lines in the same layout as the desktop archive benchmark, numbered from 1. Two calls with the
// same count therefore give identical lines.
QStringList records(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("%1  2026-11-%2 10:%3  12.%4 mS  25.0 C")
                     .arg(i + 1, 5)
                     .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                     .arg(i % 60, 2, 10, QLatin1Char('0'))
                     .arg(i % 10);
    return lines;
}

ArchiveItem itemOf(const QString& kind, QStringList lines, const QDateTime& started) {
    ArchiveItem item = ArchiveItem::heading(kind, "ttyUSB0", QString(), started);
    item.lines = std::move(lines);
    item.ended = started.addSecs(600);
    return item;
}

// Runs the server script with the action and folder, waiting up to 2 minutes. When asked, its
// trimmed standard output becomes the connection string. Success means exit code 0.
bool server(const char* action, const QString& dir, QString* connection = nullptr) {
    QProcess p;
    p.start("bash", {TELVIO_PG_SERVER_SCRIPT, action, dir});
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.waitForFinished(120000);
    if (connection)
        *connection = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    return p.exitCode() == 0;
}

// A program of its own that archives one download as the desktop program would.
int archiveOne(const QString& connection, const QString& serial, const QString& spool) {
    // Runs in a child process started by together. All children share the one spool folder passed
    // in, and the exit code is 0 only when the recorder reports the download archived.
    ArchiveRecorder recorder(nullptr, spool);
    recorder.setServer(connection);
    const auto news = recorder.logDownloaded(
        {"CP600", serial, "2.1"},
        itemOf(ArchiveKind::kLog, records(kRecords), QDateTime::currentDateTimeUtc()));
    return news.archived ? 0 : 1;
}

// Programs archiving at once, one meter each; the wall time until all are done, in ms.
double together(const QString& connection, const QStringList& serials, const QString& spool) {
    std::vector<std::unique_ptr<QProcess>> programs;
    BenchTimer t;
    // Every program is launched before any is awaited, so the timer covers them running side by
    // side, start-up included.
    for (const QString& serial : serials) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->start(QCoreApplication::applicationFilePath(),
                               {"--archive-one", connection, serial, spool});
    }
    bool ok = true;
    for (auto& p : programs)
        ok = p->waitForFinished(120000) && p->exitCode() == 0 && ok;
    return ok ? t.wallMs() : -1;
}

qint64 count(ArchiveDatabase& db, const QString& sql) {
    QSqlQuery q(db.db());
    // Gives -1 when the query fails or yields no row; otherwise the first column of the first row.
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

qint64 linesOf(ArchiveDatabase& db, const QString& serialPattern) {
    // The pattern goes into LIKE as given, so % matches any text: FOUR0-% covers serials FOUR0-0
    // to FOUR0-3 of round 0.
    return count(db, QStringLiteral("SELECT COUNT(*) FROM lines JOIN items ON items.id = "
                                    "lines.item_id JOIN meters ON meters.id = items.meter_id "
                                    "WHERE meters.serial LIKE '%1'")
                         .arg(serialPattern));
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five arguments starting with --archive-one mark a child started by together: the program,
    // the flag, the connection, the serial and the spool.
    if (args.size() == 5 && args[1] == QLatin1String("--archive-one"))
        return archiveOne(args[2], args[3], args[4]);

    QTemporaryDir dir;
    // The server's own account must reach its folder inside.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                          QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const QString folder = dir.filePath("server");
    QString connection;
    if (!server("start", folder, &connection)) {
        std::fprintf(stderr, "the PostgreSQL server does not start (scripts/deps.sh --tests)\n");
        return 1;
    }
    const QString spool = dir.filePath("waiting");
    int failures = 0;
    {
        // Used only for counting and the bulk tests. The enclosing block makes it be destroyed
        // before the server is stopped at the end.
        ArchiveDatabase db;
        QString error;
        if (!db.openServer(connection, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            server("stop", folder);
            return 1;
        }
        // One program alone, then four at once, three times each, alternating.
        std::vector<double> alone, four;
        for (int round = 0; round < 3; ++round) {
            // Serials carry the round number, so each round's rows stay apart and round 0 can be
            // counted on its own.
            alone.push_back(together(connection, {QStringLiteral("ALONE%1").arg(round)}, spool));
            QStringList serials;
            for (int m = 0; m < 4; ++m)
                serials << QStringLiteral("FOUR%1-%2").arg(round).arg(m);
            four.push_back(together(connection, serials, spool));
        }
        const double oneMs = Samples::median(alone), fourMs = Samples::median(four);
        const qint64 stored = linesOf(db, "FOUR0-%");
        std::printf("one program alone %.0f ms, four at once %.0f ms (%.2f times); %lld records "
                    "of the four meters of one round\n",
                    oneMs, fourMs, fourMs / oneMs, stored);
        // Each failed check adds one to failures. 4 meters × 10,000 lines means 40,000 rows are
        // expected.
        failures += stored != 4 * kRecords;

        // The same meter's download archived by two programs at once.
        const double sameMs = together(connection, {"SAME", "SAME"}, spool);
        const qint64 same = linesOf(db, "SAME");
        std::printf("the same meter's download by two programs at once: %.0f ms, %lld records "
                    "stored\n",
                    sameMs, same);
        failures += same != kRecords;

        // 10,000 run lines that waited while the server was away.
        ArchiveRecorder recorder(nullptr, spool);
        recorder.setServer(connection);
        const QStringList lines = records(kRecords);
        recorder.runStarted({"CP600", "RUN", "2.1"},
                            ArchiveItem::heading(ArchiveKind::kRealTime, "ttyUSB0", "Cond",
                                                 QDateTime::currentDateTimeUtc()));
        db.close();
        server("halt", folder);
        for (int i = 0; i < kRecords; ++i)
            recorder.runText(lines[i] + QLatin1Char('\n'), 1000LL * i);
        server("resume", folder);
        // The pause after the failure ends; what waits then goes in one try.
        QThread::msleep(1100);
        // Only the retry is timed, not the writing of the lines while the server was away.
        BenchTimer sendTimer;
        recorder.retry();
        const double sendS = sendTimer.wallMs() / 1000;
        recorder.runEnded(QDateTime::currentDateTimeUtc());
        if (!db.openServer(connection, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        const qint64 sent = linesOf(db, "RUN");
        std::printf("%lld waiting run lines sent in %.2f s\n", sent, sendS);
        failures += sent != kRecords;

        // 50 meters with 20 monthly downloads of 1,000 records each.
        ArchiveWriter writer(db, Attribution::current());
        BenchTimer build;
        const QDateTime first(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC);
        const QStringList month = records(1000);
        for (int m = 0; m < 20; ++m)
            for (int s = 0; s < 50; ++s) {
                qint64 id = 0;
                const ArchiveMeter meter{"CP600", QStringLiteral("M%1").arg(s, 3, 10, QChar(u'0')),
                                         "2.1"};
                if (!writer.archiveItem(meter, itemOf(ArchiveKind::kLog, month, first.addMonths(m)),
                                        id, error)) {
                    std::fprintf(stderr, "%s\n", qPrintable(error));
                    return 1;
                }
            }
        std::printf("1,000,000 records of 50 meters archived in %.1f s\n", build.wallMs() / 1000);
        // ANALYZE refreshes PostgreSQL's planner statistics after the bulk load, so the timed
        // queries are planned on the current table sizes.
        QSqlQuery(db.db()).exec(QStringLiteral("ANALYZE"));
        std::vector<double> queries;
        for (int i = 0; i < 5; ++i) {
            BenchTimer q;
            const auto found =
                ArchiveReader(db).records("M017", first.addMonths(7), first.addMonths(8), error);
            queries.push_back(q.wallMs());
            failures += !found || found->size() != 1000;
        }
        BenchTimer walk;
        const auto verified = ArchiveVerifier::verify(db);
        std::printf("one meter's month: %.1f ms; the chain: %s (%.1f s)\n",
                    Samples::median(queries), qPrintable(ArchiveVerifier::describe(verified)),
                    walk.wallMs() / 1000);
        failures += !verified.ok;

        // Four at once over one alone: 1.00 means four programs together took no longer than one
        // by itself.
        std::printf("RESULT server_four_writers_vs_one %.2f x 2\n", fourMs / oneMs);
        std::printf("RESULT server_month_of_one_meter_ms %.1f ms 100\n", Samples::median(queries));
        std::printf("RESULT server_spool_10000_lines_s %.2f s 10\n", sendS);
    }
    server("stop", folder);
    // Exit status 0 only when every counted check passed; the timings go out only in the RESULT
    // lines.
    return failures == 0 ? 0 : 1;
}
