// The workbook and the report of telvio-cli, read back by readers that are not ours: openpyxl for
// the .xlsx (cell types and values), pdftotext for the PDF. The oracle is the simulated meter's
// own records, read here with a pattern of their own, and the archive's file read with SQL.
#include "PdfText.h"
#include "core/journal/JournalFolder.h"
#include "xlsx/ReadingWorkbook.h"

#include <Meter.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

struct Run {
    int code;
    QByteArray out, err;
};
// locale: the child's LC_ALL, when given.
Run run(const QString& program, const QStringList& args, const QString& locale = {}) {
    QProcess p;
    if (!locale.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {-1, {}, "did not finish"};
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}
Run cli(const QStringList& args, const QString& locale = {}) {
    return run(TELVIO_CLI_PATH, args, locale);
}
// The paper of a PDF as pdfinfo names it ("A4", "letter").
QString paper(const QString& pdf) {
    const QString info = QString::fromUtf8(run("pdfinfo", {pdf}).out);
    return QRegularExpression(R"(Page size:.*\((\w+)\))").match(info).captured(1);
}

// One record as the meter printed it.
struct Record {
    QDateTime time;
    int number = 0;
    QString unit;  // "mS" or "ppK"
    QString field; // the reading's field, "*" for a decimal point kept
    double value = NAN;
    bool numeric() const { return !std::isnan(value); }
};

QList<Record> recordsOf(const QList<QByteArray>& log) {
    static const QRegularExpression re(
        R"(^(\d{4}) +(\S+?)(mS|ppK) 25\.0C (\d\d/\d\d/\d{4} \d\d:\d\d:\d\d))");
    QList<Record> out;
    for (const QByteArray& line : log) {
        const auto m = re.match(QString::fromLatin1(line));
        Record r;
        r.number = m.captured(1).toInt();
        r.field = m.captured(2);
        r.unit = m.captured(3);
        r.time = QDateTime::fromString(m.captured(4), "dd/MM/yyyy hh:mm:ss");
        bool ok = false;
        const double v = QString(r.field).replace('*', '.').toDouble(&ok);
        r.value = ok ? v : NAN;
        out.append(r);
    }
    return out;
}

// The plain profile's log with a reading over range and one the meter could not take.
QList<QByteArray> plantedLog(const metersim::Profile& profile, int n) {
    QList<QByteArray> log = metersim::Meter::generateLog(profile, n);
    log[4].replace(5, 6, "  +OVR");
    log[7].replace(5, 6, "------");
    return log;
}

QJsonObject workbook(const QString& path) {
    const Run r = run("/usr/bin/python3", {XLSX_CELLS_PATH, path});
    return QJsonDocument::fromJson(r.out).object();
}

QString cellType(const QJsonArray& row, int column) {
    return row.at(column).toArray().at(0).toString();
}
QJsonValue cellValue(const QJsonArray& row, int column) {
    return row.at(column).toArray().at(1);
}

// The sheet of a log: the meter and the period on top, the header, then a row per record.
void checkRows(const QJsonArray& rows, const QJsonObject& identity, const QList<Record>& records) {
    QCOMPARE(cellValue(rows[0].toArray(), 1).toString(), identity["model"].toString());
    QCOMPARE(cellValue(rows[1].toArray(), 1).toString(), identity["serial"].toString());
    QCOMPARE(cellValue(rows[2].toArray(), 1).toString(), identity["version"].toString());
    QCOMPARE(cellValue(rows[3].toArray(), 1).toString(),
             records.first().time.toString(Qt::ISODate));
    QCOMPARE(cellValue(rows[4].toArray(), 1).toString(), records.last().time.toString(Qt::ISODate));
    const QJsonArray header = rows[5].toArray();
    QStringList titles;
    for (int c = 0; c < header.size(); ++c)
        titles << cellValue(header, c).toString();
    QCOMPARE(titles, QStringList({"Date-Time", "Log#", "Conductivity (mS)", "Temperature (C)",
                                  "TDS (ppK)"}));
    QCOMPARE(rows.size(), 6 + records.size());
    for (int i = 0; i < records.size(); ++i) {
        const Record& rec = records[i];
        const QJsonArray row = rows[6 + i].toArray();
        const int mine = rec.unit == "mS" ? 2 : 4, other = rec.unit == "mS" ? 4 : 2;
        const QString where = QString("record %1").arg(rec.number);
        QCOMPARE(cellType(row, 0) + where, "d" + where);
        QCOMPARE(cellValue(row, 0).toString(), rec.time.toString(Qt::ISODate));
        QCOMPARE(cellValue(row, 1).toInt(), rec.number);
        QCOMPARE(cellType(row, 3) + cellValue(row, 3).toVariant().toString(), "n25");
        QCOMPARE(cellType(row, other) + where, where);
        if (rec.numeric()) {
            QCOMPARE(cellType(row, mine) + where, "n" + where);
            QCOMPARE(cellValue(row, mine).toDouble(), rec.value);
        } else {
            QCOMPARE(cellType(row, mine) + where, "s" + where);
            QCOMPARE(cellValue(row, mine).toString(), rec.field.trimmed());
        }
    }
}

} // namespace

class ExportTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString at(const QString& name) { return dir_.filePath(name); }

private slots:
    void init() { qputenv("XDG_DATA_HOME", dir_.filePath("data").toLocal8Bit()); }

    // A log as a workbook: meter and period on top, a frozen header, then one row per record
    // with a real date, the Log# and the reading as a number in the column of its unit (mS and
    // ppK apart, never mixed); "+OVR" and dashes stay text.
    void logWorkbook() {
        metersim::Meter meter(metersim::profile("plain"));
        const QList<QByteArray> log = plantedLog(meter.profile(), 40);
        meter.setLogRecords(log);
        QVERIFY(meter.start());
        const Run status = cli({"status", "--json", "-p", meter.portPath()});
        const QJsonObject identity = QJsonDocument::fromJson(status.out).object();
        const Run r = cli(
            {"log", "--xlsx", "--convert", "none", "-o", at("log.xlsx"), "-p", meter.portPath()});
        QVERIFY2(r.code == 0, r.err);
        const QJsonObject book = workbook(at("log.xlsx"));
        QCOMPARE(book["sheets"].toInt(), 1);
        QCOMPARE(book["frozen"].toString(), "A7");
        // The archive's copy of the same records, as a workbook of its own.
        QCOMPARE(cli({"archive", "records", "--meter", identity["serial"].toString(), "--xlsx",
                      "-o", at("records.xlsx")})
                     .code,
                 0);
        for (const QString name : {"log.xlsx", "records.xlsx"})
            checkRows(workbook(at(name))["rows"].toArray(), identity, recordsOf(log));
        // Columns fit their titles.
        QVERIFY(book["widths"]["C"].toDouble() >= QString("Conductivity (mS)").size());
    }

    // A report of a log download, and of the same item from the archive: statistics equal a
    // computation over the meter's records, every record is in the readings table, pages say
    // "n of m", the GLP records archived last and the item's audit hash are there.
    void report() {
        metersim::Meter meter(metersim::profile("plain"));
        const QList<QByteArray> log = plantedLog(meter.profile(), 150);
        meter.setLogRecords(log);
        QVERIFY(meter.start());
        const QString archive = at("archive.sqlite");
        QCOMPARE(cli({"glp", "--archive", archive, "-p", meter.portPath()}).code, 0);
        const Run r = cli({"report", "--archive", archive, "--convert", "none", "-o", at("log.pdf"),
                           "-p", meter.portPath()},
                          "de_DE.UTF-8");
        QVERIFY2(r.code == 0, r.err);
        const QString text = printedText(at("log.pdf"));

        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "oracle");
        db.setDatabaseName(archive);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT items.id, audit.hash FROM audit JOIN items ON items.id = "
                       "audit.item_id WHERE items.kind = 'log' AND audit.event = 'archived'") &&
                q.next());
        const QString item = q.value(0).toString(), hash = q.value(1).toString();
        QCOMPARE(hash.size(), 64);
        QVERIFY(text.contains("Archive item " + item + " Audit row"));
        QVERIFY(text.contains(hash));
        QVERIFY(text.contains("The archive's audit trail verifies"));
        for (const QByteArray& glp : meter.profile().glpLines)
            QVERIFY2(text.contains(QString::fromLatin1(glp).simplified()), glp);

        const QList<Record> records = recordsOf(log);
        for (const QString unit : {"mS", "ppK"}) {
            QList<Record> of;
            std::copy_if(records.begin(), records.end(), std::back_inserter(of),
                         [&](const Record& x) { return x.unit == unit && x.numeric(); });
            double sum = 0, low = INFINITY, high = -INFINITY;
            for (const Record& x : of) {
                sum += x.value;
                low = std::min(low, x.value);
                high = std::max(high, x.value);
            }
            const double mean = sum / of.size();
            double squares = 0;
            for (const Record& x : of)
                squares += (x.value - mean) * (x.value - mean);
            const double sd = std::sqrt(squares / (of.size() - 1));
            const QString title = unit == "mS" ? "Conductivity (mS)" : "TDS (ppK)";
            const QRegularExpression row(QRegularExpression::escape(title) +
                                         R"( (\d+) (\S+) (\S+) (\S+) (\S+) (\S+ \S+) (\S+ \S+))");
            const auto m = row.match(text);
            QVERIFY2(m.hasMatch(), qPrintable(title));
            QCOMPARE(m.captured(1).toInt(), int(of.size()));
            QCOMPARE(m.captured(2).toDouble(), low);
            QCOMPARE(m.captured(3).toDouble(), high);
            QVERIFY(std::abs(m.captured(4).toDouble() - mean) <= 1e-6 * std::abs(mean));
            QVERIFY(std::abs(m.captured(5).toDouble() - sd) <= 1e-6 * sd);
            QCOMPARE(m.captured(6), of.first().time.toString("dd/MM/yyyy hh:mm:ss"));
            QCOMPARE(m.captured(7), of.last().time.toString("dd/MM/yyyy hh:mm:ss"));
        }
        // Each record's row: its time, its number, its reading (or the text that stands for
        // it) and the temperature, in a column order that does not matter here.
        const qsizetype table = text.indexOf("Readings Date-Time Log#");
        QVERIFY(table > 0);
        qsizetype from = table;
        for (const Record& rec : records) {
            const QString start =
                rec.time.toString("dd/MM/yyyy hh:mm:ss") + ' ' + QString::number(rec.number) + ' ';
            const qsizetype p = text.indexOf(start, from);
            QVERIFY2(p > from, qPrintable(start));
            const QStringList cells = text.mid(p + start.size(), 40).split(' ').mid(0, 2);
            const QString reading =
                rec.numeric() ? QString::number(rec.value, 'g', 10) : rec.field.trimmed();
            QVERIFY2(cells.contains(reading) && cells.contains("25"), qPrintable(start));
            from = p;
        }
        const QRegularExpression pages(R"(Page (\d+) of (\d+))");
        QStringList numbers;
        for (auto it = pages.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            numbers << m.captured(1) + "/" + m.captured(2);
        }
        const int total = int(numbers.size());
        QVERIFY(total >= 4);
        for (int i = 0; i < total; ++i)
            QCOMPARE(numbers[i], QString("%1/%2").arg(i + 1).arg(total));
        QVERIFY(QRegularExpression("Sign-off Performed by Name Date Signature Reviewed by Name "
                                   "Date Signature")
                    .match(text)
                    .hasMatch());

        // The same item from the archive, without a meter: the same statistics and seal.
        const Run again =
            cli({"report", "--archive", archive, "--archive-item", item, "-o", at("item.pdf")},
                "en_US.UTF-8");
        QVERIFY2(again.code == 0, again.err);
        const QString fromArchive = printedText(at("item.pdf"));
        const auto section = [](const QString& t) {
            return t.mid(t.indexOf("Statistics"), t.indexOf("Chart") - t.indexOf("Statistics"));
        };
        QCOMPARE(section(fromArchive), section(text));
        QVERIFY(fromArchive.contains(hash));
        // The paper follows the locale: Letter where it measures in inches.
        QCOMPARE(paper(at("log.pdf")) + ' ' + paper(at("item.pdf")), "A4 letter");
        QCOMPARE(
            cli({"report", "--archive", archive, "--archive-item", "999", "-o", at("none.pdf")})
                .code,
            2);
        QVERIFY(!QFile::exists(at("none.pdf")));
    }

    // A listen run ended by SIGTERM writes its workbook: a line without a date of its own has
    // the time it arrived, a line without readings is a text row.
    void listenWorkbook() {
        metersim::Meter meter(metersim::profile("plain"));
        QVERIFY(meter.start());
        QProcess p;
        const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
        p.start(TELVIO_CLI_PATH,
                {"listen", "--xlsx", "-o", at("listen.xlsx"), "-p", meter.portPath()});
        QVERIFY(QTest::qWaitFor([&] { return meter.count("?S\r") > 0; }, 5000));
        QTest::qWait(300); // the drain
        meter.sendUnsolicited("  7.00 pH\r\nCAL DUE\r\n");
        QVERIFY2(QTest::qWaitFor([&] { return p.peek(99).count('\n') == 2; }),
                 p.peek(99) + p.readAllStandardError());
        p.terminate();
        QVERIFY(p.waitForFinished(3000) && p.exitCode() == 0);
        const QJsonArray rows = workbook(at("listen.xlsx"))["rows"].toArray();
        QCOMPARE(rows.size(), 8);
        const QJsonArray reading = rows[6].toArray();
        QCOMPARE(cellType(reading, 0) + cellType(reading, 2), "dn");
        const QDateTime arrived =
            QDateTime::fromString(cellValue(reading, 0).toString(), Qt::ISODate);
        QVERIFY(arrived >= started && arrived <= QDateTime::currentDateTime());
        QCOMPARE(cellValue(reading, 2).toDouble(), 7.0);
        QCOMPARE(cellValue(rows[7].toArray(), 0).toString(), "CAL DUE");
    }

    // Lines without readings are text rows, a line too long for a cell is cut to what a cell
    // holds, and a destination that exists is replaced whole.
    void workbookTextRows() {
        const QString longLine = QString("x").repeated(40000);
        const ReadingWorkbook::Sheet sheet{
            {}, "listen", ReadingTable::build({"LOG START", longLine, "7.00 pH", ""})};
        QFile old(at("text.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(QByteArray(100000, 'o')) == 100000);
        old.close();
        QString error;
        QVERIFY2(ReadingWorkbook::write(at("text.xlsx"), sheet, error), qPrintable(error));
        const QJsonArray rows = workbook(at("text.xlsx"))["rows"].toArray();
        QCOMPARE(rows.size(), 9);
        QCOMPARE(cellValue(rows[5].toArray(), 1).toString() +
                     cellValue(rows[5].toArray(), 2).toString(),
                 "Reading#pH");
        QCOMPARE(cellValue(rows[6].toArray(), 0).toString(), "LOG START");
        QCOMPARE(cellValue(rows[7].toArray(), 0).toString().size(), 32767);
        QCOMPARE(cellType(rows[8].toArray(), 0) + cellType(rows[8].toArray(), 2), "n");
    }

    // A run's workbook is written when the run ends; its journal is gone then.
    void runWorkbook() {
        metersim::Meter meter(metersim::profile("percent-nolog"));
        QVERIFY(meter.start());
        const Run r = cli({"read", "--interval", "1", "--count", "1", "--xlsx", "-o",
                           at("run.xlsx"), "-p", meter.portPath()});
        QVERIFY2(r.code == 0, r.err);
        const QJsonArray rows = workbook(at("run.xlsx"))["rows"].toArray();
        QCOMPARE(rows.size(), 7);
        const QJsonArray reading = rows[6].toArray();
        QCOMPARE(cellType(reading, 0) + cellType(reading, 1) + cellType(reading, 2), "dnn");
        QCOMPARE(cellValue(rows[5].toArray(), 1).toString(), "Reading#");
        const QString folder = JournalFolder::standardFolder();
        QCOMPARE(QDir(folder).entryList({"run-*"}, QDir::Files), QStringList());
        // A workbook that cannot be written leaves the run in a journal, which the window
        // then offers.
        QCOMPARE(cli({"read", "--interval", "1", "--count", "1", "--xlsx", "-o", at("no/run.xlsx"),
                      "-p", meter.portPath()})
                     .code,
                 5);
        const QStringList left = JournalFolder::unclaimed(folder);
        QCOMPARE(left.size(), 1);
        QCOMPARE(JournalFolder::read(left.first())->lines, 1);
    }

    // A destination that cannot be written: the platform's description, exit 5, nothing left
    // behind; a workbook is never written to standard output.
    void unwritable() {
        metersim::Meter meter(metersim::profile("plain"));
        QVERIFY(meter.start());
        const Run book = cli({"log", "--xlsx", "-o", at("no/log.xlsx"), "-p", meter.portPath()});
        const Run pdf = cli({"report", "-o", at("no/log.pdf"), "-p", meter.portPath()});
        for (const Run& r : {book, pdf}) {
            QCOMPARE(r.code, 5);
            QVERIFY2(r.err.contains("No such file or directory"), r.err);
        }
        QVERIFY(!QDir(at("no")).exists());
        QCOMPARE(cli({"log", "--xlsx", "-p", meter.portPath()}).code, 2);
    }
};

QTEST_GUILESS_MAIN(ExportTest)
#include "export_test.moc"
