// The readings' text and timing rules without a window: log records, real-time lines, the Log#
// column, the interval entry and the reading schedule. "-" stands for "no result".
#include "core/journal/JournalFolder.h"
#include "core/journal/RunJournal.h"
#include "core/readings/HeaderPosition.h"
#include "core/readings/IntervalRule.h"
#include "core/readings/LogLineFormat.h"
#include "core/readings/ReadingSchedule.h"
#include "core/readings/ReadingTable.h"
#include "core/readings/ReadingValues.h"
#include "core/readings/RealTimeLine.h"

#include <Meter.h>
#include <QLockFile>
#include <QRandomGenerator>

#include <QtTest>

namespace {

// g general, k K5 family, m marin/lago, q QR32, percent format: p with log, n without log,
// u with log but no Log# column found.
LineLayout layout(char kind) {
    // Each flag comes from the one letter, so any letter not named below, such as 'g', leaves all
    // of them false. 'p', 'n' and 'u' all set the percent form, but only 'p' and 'u' set hasLog,
    // which makes 'n' the percent form without a log.
    LineLayout l;
    l.isK5Family = kind == 'k';
    l.marinLago = kind == 'm';
    l.qr32 = kind == 'q';
    l.percentFormat = QByteArray("pnu").contains(kind);
    l.hasLog = kind == 'p' || kind == 'u';
    return l;
}

// One table case. In interval() the kind is a model letter and the number is a baud rate. The
// expected output "-" stands for an empty optional.
struct Row {
    char kind;
    int number;
    const char* in;
    const char* out;
};

// "time|unit=value,..." with "-" for no time, "#n" after it for a Log# or Reading#, a text
// field as unit='text'.
QString plotted(const QString& line, const QString& header = {}, QDate today = {}) {
    // The header is needed for percent lines, whose values are found by column. Today settles
    // dates that lack a year.
    const ReadingLine r = ReadingValues::parse(line, header, today);
    QStringList values;
    for (const ReadingValue& v : r.values)
        values << (v.isNumber() ? QString("%1=%2").arg(v.unit).arg(v.value)
                                : QString("%1='%2'").arg(v.unit, v.text));
    // A missing time prints "-" and a missing number prints nothing, so a line with neither gives
    // "-|" followed by its values, as in "-|mS=1.413".
    return (r.time ? r.time->toString("yyyy-MM-dd hh:mm:ss") : "-") +
           (r.number ? QString("#%1").arg(*r.number) : QString()) + '|' + values.join(',');
}

// 36 characters and CR.
const char* kQr32 = "12/03/04 10.15.00  12.34 mS/cm  25.0\r";

} // namespace

// Every test here is a table or a pure computation, so QTEST_GUILESS_MAIN runs it without a
// window.
class RulesTest : public QObject {
    Q_OBJECT
private slots:
    // Per these rows, a two-digit year of 75 becomes 2075 while 76 becomes 1976. A one-digit or
    // blank-padded year is widened too, and a date that starts with a one-digit day gives no
    // result.
    void logRecord() {
        const Row rows[] = {
            {'g', 0, "R 12/03/2004 10:15:00\r", "12/03/2004 10:15:00 R"},
            {'g', 0, "R 31/12/75 23:59:59\r", "31/12/2075  23:59:59 R"},
            {'g', 0, "R 01/01/76 00:00:00\r", "01/01/1976  00:00:00 R"},
            {'g', 0, "R 12/03/ 4 10:15:00\r", "12/03/2004  10:15:00 R"},
            {'g', 0, "R 12/03/9  10:15:00\r", "12/03/2009  10:15:00 R"},
            {'g', 0, "R 12/03/-- 10:15:00\r", "-"},
            {'g', 0, "R  12/03/2004 10:15:00\r", "12/03/2004 10:15:00 R "},
            {'g', 0, "12/03/2004 10:15:00\r", "12/03/2004 10:15:00 "},
            {'k', 0, "  1.4mS 12/03 10:15\r", "12/03 10:15   1.4mS"},
            {'m', 0, "1.4mS--12/03/2004 10:15\r", "12/03/2004 10:15 1.4mS"},
            {'p', 0, " 12/03/2004 0003 7.00\r", " 12/03/2004 0003 7.00\r"},
            {'g', 0, "2/03/2004 10:15:00\r", "-"},
            {'g', 0, "2/03/04 10:15:00\r", "-"},
            {'k', 0, "2/03 10:15\r", "-"},
            {'m', 0, "-12/03/2004 10:15\r", "-"},
            {'q', 0, kQr32, "12/03/2004 10:15:00  12.34 mS/cm  25.0\r"},
            {'q', 0, "\n12/03/04 10.15.00  12.34 mS/cm  25.0\r",
             "\n12/03/2004 10:15:00  12.34 mS/cm  25.0\r"},
            {'q', 0, "12/03/04 10.15", "-"},
        };
        for (const Row& r : rows) {
            // QR32 records ignore the layout and go through their own parser. In the last row the
            // record is cut short, so no result is returned.
            const auto line = r.kind == 'q' ? LogLineFormat::qr32Record(r.in)
                                            : LogLineFormat::reformat(r.in, layout(r.kind));
            QCOMPARE(line.value_or("-"), QString(r.out));
        }
    }

    // The number is the reading number, written into the Log# field. With 7 the field becomes "
    // 7", right-aligned in four places. With 12345 only "1234" fits.
    void realTimeLine() {
        const Row rows[] = {
            {'p', 7, "ABCDEFGHIJK0001XYZ\r", "ABCDEFGHIJK   7XYZ\r"},
            {'p', 12345, "ABCDEFGHIJK0001XYZ\r", "ABCDEFGHIJK1234XYZ\r"},
            {'p', 1234, "ABCDEFGHIJK00", "ABCDEFGHIJK12"},
            {'p', 7, "ABCDEFGHI\r", "-"},
            {'u', 7, "ABCDEFGHIJK0001\r", "ABCDEFGHIJK0001\r"},
            {'n', 7, " 7.00 pH\r", "06/12/2026 09:05:03    7  7.00 pH\r"},
            {'q', 7, kQr32, "12/03/2004 10:15:00    7.34 mS/cm  25.0\r"},
            {'g', 7, "0000  7.03pH 12/03/04 10:15:00\r", "12/03/2004  10:15:00    7  7.03pH"},
            {'k', 10, "0000 1.4mS 12/03 10:15\r", "12/03 10:15   10 1.4mS"},
            {'g', 1, "12\r", "-"},
        };
        // A fixed now makes the prefix on the 'n' row reproducible, as "06/12/2026 09:05:03".
        const QDateTime now(QDate(2026, 12, 6), QTime(9, 5, 3));
        for (const Row& r : rows) {
            // The 12 and 4 place the field where the rows' "0001" sits: the twelfth character,
            // four wide, after "ABCDEFGHIJK". The flag is false only for 'u', whose row comes back
            // unchanged.
            const RealTimeLine::Context c{layout(r.kind), r.kind != 'u', 12, 4, now};
            QCOMPARE(RealTimeLine::build(r.in, r.number, c).value_or("-"), QString(r.out));
        }
    }

    // Each row joins a header and its position list with '|'. A lowercase "log#", a header without
    // Log#, and a position list that ends early all give "-".
    void logColumn() {
        const Row rows[] = {// header|positions
                            {0, 0, " Date Time Log# pH\r|4,2,4,7,4,12,4,17,2\r", "12,4"},
                            {0, 0, "   Date     Time    Log#   pH|4,2,4,7,4,12,4,17,2", "12,4"},
                            {0, 0, " Date Log# pH\r|3,1,4,5,3,9,2\r", "5,3"},
                            {0, 0, " Date Time pH\r|3,2,4,7,4,12,4\r", "-"},
                            {0, 0, " Date Time log# pH\r|4,2,4,7,4,12,4,17,2\r", "-"},
                            {0, 0, " Date Time Log# pH\r|4,2,4,7\r", "-"}};
        for (const Row& r : rows) {
            const QStringList in = QString(r.in).split('|');
            const auto c = HeaderPosition::findLogColumn(in[0], in[1]);
            QCOMPARE(c.found ? QString("%1,%2").arg(c.start).arg(c.width) : "-", QString(r.out));
        }
        // Percent meters without a log have this header built for them. readingValuesOfEveryMeter
        // uses the same call.
        QCOMPARE(HeaderPosition::headerFor("pH\r", false), "   Date      Time   Log# pH\r");
    }

    // Every simulated meter's lines as the workspace holds them: the meter's own date and time,
    // the conductivity with its unit, the temperature where it has a unit, a percent meter's pH
    // by its header column; log numbers and QR32's bare temperature are left out.
    void readingValuesOfEveryMeter() {
        using metersim::LogLayout;
        const QDateTime now(QDate(2026, 12, 6), QTime(9, 5, 3));
        for (const QString& name : metersim::profileNames()) {
            const metersim::Profile p = metersim::profile(name);
            // Each simulator layout is mapped to the letter that layout() understands. Any other
            // layout falls back to 'g'.
            const LineLayout l = layout(p.layout == LogLayout::K5        ? 'k'
                                        : p.layout == LogLayout::Qr32    ? 'q'
                                        : p.layout == LogLayout::None    ? 'n'
                                        : p.layout == LogLayout::Percent ? 'p'
                                                                         : 'g');
            QString header = l.percentFormat ? QString(p.headerReply()) : QString();
            // A percent meter without a log has no Log# column of its own, so its header comes
            // from headerFor rather than from the meter.
            if (l.percentFormat && !l.hasLog)
                header = HeaderPosition::headerFor(header, false);
            // Six records are generated. Each one's values come from the record index i.
            const auto log = metersim::Meter::generateLog(p, 6);
            for (int i = 0; i < log.size(); ++i) {
                const bool prefixed = p.layout == LogLayout::None; // the program's own clock
                const QString line =
                    prefixed ? *RealTimeLine::build(log[i], i + 1, {l, false, 0, 0, now})
                    : l.qr32 ? *LogLineFormat::qr32Record(log[i])
                             : *LogLineFormat::reformat(log[i], l);
                // The value is rounded to the decimals the meter prints, then sent through a
                // double to drop trailing zeros. For example, 4.0 becomes "4.00" and then "4",
                // while 4.13 stays "4.13".
                const auto shown = [](double v, int decimals) {
                    return QString::number(QString::number(v, 'f', decimals).toDouble());
                };
                QStringList v;
                if (l.percentFormat)
                    v << "pH=" + shown(4.0 + i * 13 / 100.0, 2);
                // Odd records are in ppK and even ones in mS. For example, i = 1 gives 0.1 +
                // 0.037, shown as "ppK=0.137".
                v << (i % 2 ? "ppK=" : "mS=") + shown(0.1 + i * 37 / 1000.0, 3);
                if (!l.percentFormat && !l.qr32)
                    v << "C=25";
                // Simulated records carry 2004-03-01 08:i:00. Lines prefixed with the program's
                // clock carry now instead.
                const QDateTime t = prefixed ? now : QDateTime(QDate(2004, 3, 1), QTime(8, i, 0));
                const QString when = t.toString("yyyy-MM-dd hh:mm:ss");
                QCOMPARE(plotted(line, header, QDate(2004, 12, 31)),
                         when + '#' + QString::number(i + 1) + '|' + v.join(','));
            }
        }
    }

    void readingValues() {
        const char* rows[][2] = {
            {"0001 +OVRuS 25.0C", "-#1|uS='+OVR',C=25"},
            {"  1*413mS", "-|mS=1.413"},
            {"0003 ------mS ----C -OVR C", "-#3|mS='------',C='----',C (2)='-OVR'"},
            {"0004       mS 01/03/2004 08:00:00", "2004-03-01 08:00:00#4|"},
            {"ERROR -- mS", "-|mS='--'"},
            {"V1.21 0042 B7 1.5 2", "-#42|"},
            {" 7.00 pH  12.3 mS/cm  -5.5C", "-|pH=7,mS/cm=12.3,C=-5.5"},
            {" 1.0mS 2.0mS", "-|mS=1,mS (2)=2"},
            {"0001  1.413mS 25.0C 01/03/99 08:00:00", "1999-03-01 08:00:00#1|mS=1.413,C=25"},
            {"12/03/04 10.15.00  12.34 mS/cm  25.0", "2004-03-12 10:15:00|mS/cm=12.34"},
            {"12/03 10:15  1.4mS", "2004-03-12 10:15:00|mS=1.4"},
            {"31/02/2004 10:15:00 1.0mS", "-|mS=1"},
        };
        // Today is 2005-03-01 for these rows. The row "31/02/2004" shows that an impossible date
        // loses its time but keeps its value.
        for (const auto& r : rows)
            QCOMPARE(plotted(r[0], {}, QDate(2005, 3, 1)), QString(r[1]));
        // A date without a year is never in the future: before today's date it is last year's.
        QCOMPARE(plotted("12/03 10:15 1mS", {}, QDate(2005, 3, 11)).left(4), "2004");
    }

    // The table of the workspace's lines: a column per unit in the order met (ppK beside mS,
    // never in one column), text rows for lines without readings, blank lines left out, the
    // arrival as the time of a line without one of its own.
    void readingTable() {
        // The blank line is dropped. "LOG START" becomes a text row. Record 0003 has no time of
        // its own, so it takes the arrival time of 08:02.
        const QStringList lines{"LOG START",
                                "",
                                "01/03/2004 08:00:00 0001  1.000mS 25.0C",
                                "01/03/2004 08:01:00 0002  2*000ppK 24.0C",
                                "0003 +OVRmS 26.0C\r",
                                "01/03/2004 08:03:00 0004  3.000mS 23.0C"};
        const qint64 arrived = QDateTime(QDate(2004, 3, 1), QTime(8, 2)).toMSecsSinceEpoch();
        const ReadingTable t = ReadingTable::build(lines, {}, {}, {-1, -1, -1, -1, arrived});
        QStringList titles;
        for (const ReadingTable::Column& c : t.columns)
            titles << c.title;
        // Columns appear in the order their units are first met: mS and C in the first reading,
        // ppK only in the second.
        QCOMPARE(titles.join('|'), "Conductivity (mS)|Temperature (C)|TDS (ppK)");
        QStringList rows;
        for (const ReadingTable::Row& r : t.rows) {
            // The cells are the row text, the time or "-", the number or -1, then one cell per
            // column. An absent cell is empty, and a text value like "+OVR" is shown as its text.
            QStringList cells{r.text, r.time ? r.time->toString("hh:mm") : "-",
                              QString::number(r.number.value_or(-1))};
            for (const ReadingTable::Cell& c : r.cells)
                cells << (!c.present ? "" : c.text.isEmpty() ? QString::number(c.value) : c.text);
            rows << cells.join(',');
        }
        QCOMPARE(rows, QStringList({"LOG START,-,-1,,,", ",08:00,1,1,25,", ",08:01,2,,24,2",
                                    ",08:02,3,+OVR,26,", ",08:03,4,3,23,"}));
        const ReadingTable::Statistics mS = t.statistics(0);
        // Only 1 and 3 are numeric in the mS column, because +OVR is text. That gives a count of
        // 2, a minimum of 1, a maximum of 3 and a mean of 2.
        QCOMPARE(QList<double>({double(mS.count), mS.minimum, mS.maximum, mS.mean}),
                 QList<double>({2, 1, 3, 2}));
        // This is the sample deviation with n - 1 in the divisor: sqrt(((1-2)² + (3-2)²) / 1) =
        // sqrt(2).
        QCOMPARE(mS.deviation, std::sqrt(2.0));
        // The first mS reading is at 08:00 and the last at 08:03, so 0*10 + 3 = 3.
        QCOMPARE(mS.first->time().minute() * 10 + mS.last->time().minute(), 3);
        // The ppK column has a single value, so its deviation is 0.
        QCOMPARE(t.statistics(2).deviation, 0.0);
        // Indexes outside the columns, such as 3 and -1, give an empty statistic rather than
        // failing.
        QCOMPARE(t.statistics(3).count + t.statistics(-1).count, 0);
        QCOMPARE(quantityOf("mS (2)") + quantityOf("Cond"), "Conductivity");

        // Statistics of long runs of close values equal a two-pass computation.
        QRandomGenerator random(24);
        for (int run = 0; run < 20; ++run) {
            QStringList many;
            QList<double> values;
            for (int i = 0; i < 500; ++i) {
                // The values sit near 1000 with a spread under 10. With such a large offset,
                // summing squares naively loses precision, while the two-pass reference below does
                // not.
                values << 1000 + random.bounded(10000) / 1000.0;
                many << QString("%1 %2mS").arg(i + 1).arg(values.last(), 0, 'f', 3);
            }
            double sum = 0;
            for (double v : values)
                sum += v;
            const double mean = sum / values.size();
            double squares = 0;
            for (double v : values)
                squares += (v - mean) * (v - mean);
            const ReadingTable::Statistics st = ReadingTable::build(many).statistics(0);
            QCOMPARE(st.count, 500);
            QVERIFY(std::abs(st.mean - mean) < 1e-9);
            // The reference divides by n - 1 (499), matching the sqrt(2) case above.
            QVERIFY(std::abs(st.deviation - std::sqrt(squares / 499)) < 1e-9);
            QCOMPARE(st.minimum, *std::min_element(values.begin(), values.end()));
            QCOMPARE(st.maximum, *std::max_element(values.begin(), values.end()));
        }
    }

    void interval() {
        const Row rows[] = {
            // model (LXT200 or K50), baud, entry, seconds or message
            {'L', 9600, "1", "Minimum log interval is 2 seconds for LXT200 model instrument."},
            {'K', 1200, "2", "Minimum log interval is 3 second(s) at 1200  baud"},
            {'K', 1200, "3", "3"},
            {'K', 4800, "1", "Minimum log interval is 2 second(s) at 4800  baud"},
            {'K', 9600, "2", "2"},
            {'K', 9600, "-5", "5"},
            {'K', 9600, "2.5", "Please specify log interval in whole seconds."},
            {'K', 9600, "ten", "Log interval must be numeric."},
            {'K', 9600, "3601", "Maximum  log  interval  is  3600  seconds"},
            {'K', 9600, "3600", "3600"}};
        for (const Row& r : rows) {
            // The letter 'L' selects "LXT200", and every other letter selects "K50". Per the rows,
            // "-5" is accepted as 5 seconds.
            const auto c = IntervalRule::check(r.in, r.number, r.kind == 'L' ? "LXT200" : "K50");
            QCOMPARE(c.accepted ? QString::number(c.seconds) : c.message, QString(r.out));
        }
    }

    void schedule() {
        using K = ReadingSchedule::Next::Kind;
        const auto next = [](double due, double now) {
            const auto n = ReadingSchedule::next(due, now);
            return QList<int>({int(n.kind), n.ms});
        };
        // Due and now are in seconds, and the result is in milliseconds. From 60 to 120 that is
        // 60000 ms of the Long kind. One millisecond later, 59999 is Short. Exactly due is Now
        // with 0, and 2 ms past due is Overdue with -2.
        QCOMPARE(next(120, 60), QList<int>({int(K::Long), 60000}));
        QCOMPARE(next(120, 60.001), QList<int>({int(K::Short), 59999}));
        QCOMPARE(next(10, 10), QList<int>({int(K::Now), 0}));
        QCOMPARE(next(10, 10.002), QList<int>({int(K::Overdue), -2}));
        // From just after a reading, with ticks a little late: 5, 4, 3, 2, 1, then it rests.
        QList<int> shown;
        // The loop starts 20 ms after a reading and each tick arrives 3 ms late. It stops when the
        // countdown stops ticking, or after nine values as a guard.
        for (double now = 0.02; shown.size() < 9; now += 0.003) {
            const auto c = ReadingSchedule::countdown(5, now);
            shown << c.secs;
            if (!c.tick)
                break;
            // Time advances by the delay the countdown asked for, plus the lateness added in the
            // loop header.
            now += c.tickMs / 1000.0;
        }
        QCOMPARE(shown, QList<int>({5, 4, 3, 2, 1}));
        // Halves round to even.
        QCOMPARE(ReadingSchedule::countdown(5, 2.5).secs, 2);
        QCOMPARE(ReadingSchedule::twentieths(5, 40), 2);
    }

    // A journal gives back exactly the text appended to it, and a journal cut at any byte (a
    // crash between a write and its line end) gives back every whole line before the cut and
    // never part of one.
    void journalSurvivesACut() {
        QTemporaryDir dir;
        RunJournal journal;
        QString error;
        const QDateTime started(QDate(2030, 1, 2), QTime(3, 4, 5));
        // The header is stored with its CR, but reading back below compares it with "Log# pH",
        // without the CR.
        QVERIFY(journal.open(dir.path(), {"listen", "ttyUSB0", started, "Log# pH\r"}, error));
        QRandomGenerator random(7);
        QString written;
        for (int i = 0; i < 40; ++i) {
            // The empty ending lets pieces run into each other mid-line. The "\r\n" ending tests
            // that a pair counts as a single line end.
            const QStringList ends{"\r\n", "\r", "\n", ""};
            // The degree sign takes two bytes in UTF-8, so some cuts fall inside a character.
            const QString piece =
                QString("%1 pH°").arg(random.bounded(1000)) + ends[random.bounded(4)];
            QVERIFY(journal.append(piece, error));
            written += piece;
        }
        journal.close();
        QFile file(journal.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        // The body starts after the first blank line, which ends the header block.
        const qsizetype bodyStart = whole.indexOf("\n\n") + 2;
        // The loop tries every cut from the start of the body up to and including the whole file.
        for (qsizetype cut = bodyStart; cut <= whole.size(); ++cut) {
            // WriteOnly truncates, so each pass rewrites the same file with only the prefix.
            QFile shorter(dir.filePath("run-cut.txt"));
            QVERIFY(shorter.open(QIODevice::WriteOnly) && shorter.write(whole.left(cut)) == cut);
            shorter.close();
            const auto entry = JournalFolder::read(shorter.fileName());
            QVERIFY(entry && entry->kind == "listen" && entry->port == "ttyUSB0" &&
                    entry->started == started && entry->header == "Log# pH");
            const QString kept = QString::fromUtf8(whole.mid(bodyStart, cut - bodyStart));
            QVERIFY(kept.startsWith(entry->text));
            const QString dropped = kept.mid(entry->text.size());
            // What the cut loses must be part of the last line only: it may not contain a line
            // end.
            QVERIFY(!dropped.contains('\n') && !dropped.contains('\r'));
            // An "\r\n" pair is counted once. For example, "a\r\nb\r" gives 1 + 2 - 1 = 2 lines.
            QCOMPARE(entry->lines,
                     entry->text.count('\n') + entry->text.count('\r') - entry->text.count("\r\n"));
            // At the full length nothing is lost, so the text read back must be a prefix of
            // everything written.
            if (cut == whole.size())
                QCOMPARE(entry->text + written.mid(entry->text.size()), written);
        }
        // A file that does not exist gives no entry.
        QVERIFY(!JournalFolder::read(dir.filePath("missing.txt")));
    }

    // Offered are journals nobody declined and no running instance holds.
    void journalClaims() {
        QTemporaryDir dir;
        auto make = [&](const QString& name) {
            QFile f(dir.filePath(name));
            return f.open(QIODevice::WriteOnly) ? f.fileName() : QString();
        };
        const QString free = make("run-1.txt"), held = make("run-2.txt"),
                      declined = make("run-3.txt");
        // The held journal's lock is taken here and stays held until the end of the test, so
        // unclaimed() must skip that file.
        QLockFile lock(JournalFolder::lockPath(held));
        QVERIFY(lock.tryLock(0) && JournalFolder::markDeclined(declined));
        QCOMPARE(JournalFolder::unclaimed(dir.path()), QStringList{free});
        // Removing a declined journal also clears its declined mark.
        QVERIFY(JournalFolder::remove(declined) && !QFile::exists(declined) &&
                !JournalFolder::isDeclined(declined));
    }
};

QTEST_GUILESS_MAIN(RulesTest)
#include "rules_test.moc"
