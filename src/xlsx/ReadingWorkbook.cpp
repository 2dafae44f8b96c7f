/*
 * Writes the readings as an .xlsx workbook with libxlsxwriter in constant-memory mode, into a
 * private temporary folder, and reads the finished file back as bytes. Writer wraps the single
 * sheet: it keeps the first library error, skips all later writes once one has failed, and records
 * each column's width to apply just before closing. Cells go strictly top to bottom: the meter in
 * rows 0–2, From and To in rows 3–4, the header in row 5 and the data from row 6. write hands the
 * bytes to WorkspaceFileIO::replace.
 */
#include "xlsx/ReadingWorkbook.h"

#include "core/text/WorkspaceFileIO.h"

#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kFirstDataRow = 6; // below the meter, the period, a blank row and the header
// The widest a column may become, in characters.
constexpr double kMaxWidth = 60;
constexpr qsizetype kMaxCell = 32767;

lxw_datetime excelTime(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    // Milliseconds fold into fractional seconds: 12:30:05.250 becomes 5.25 seconds. The date and
    // time fields are taken as the QDateTime holds them, with no zone conversion.
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second() + h.msec() / 1000.0};
}

struct Writer {
    lxw_workbook* book = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* date = nullptr;
    lxw_format* bold = nullptr;
    lxw_error error = LXW_NO_ERROR;
    QList<double> widths;

    // New columns start at width 8. A column keeps its widest entry, capped at kMaxWidth, so a
    // 70-character title gives 60.
    void fit(int column, double width) {
        if (widths.size() <= column)
            widths.resize(column + 1, 8);
        widths[column] = std::min(kMaxWidth, std::max(widths[column], width));
    }
    void text(int row, int column, const QString& s, lxw_format* format = nullptr,
              bool widen = true) {
        // Empty strings write nothing. After the first error every later write is skipped, so that
        // error is the one reported.
        if (s.isEmpty() || error != LXW_NO_ERROR)
            return;
        // A cell holds at most 32,767 characters; a longer line (a meter printing without line
        // ends) is cut rather than failing the whole workbook.
        error = worksheet_write_string(sheet, row, column, s.left(kMaxCell).toUtf8().constData(),
                                       format);
        if (widen)
            fit(column, s.size() + 2);
    }
    void number(int row, int column, double v) {
        if (error == LXW_NO_ERROR)
            error = worksheet_write_number(sheet, row, column, v, nullptr);
        // The width estimate uses QString::number's default of six significant digits, plus 2.
        fit(column, QString::number(v).size() + 2);
    }
    void time(int row, int column, const QDateTime& t) {
        lxw_datetime when = excelTime(t);
        if (error == LXW_NO_ERROR)
            error = worksheet_write_datetime(sheet, row, column, &when, date);
        // 21 fits the 19 characters of "dd/mm/yyyy hh:mm:ss" plus 2.
        fit(column, 21);
    }
};

QString describe(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

QByteArray ReadingWorkbook::make(const Sheet& s, QString& error) {
    // The library writes a file of its own; it goes into a private folder and is read back, so
    // the destination is only ever replaced whole.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        error = folder.errorString();
        return {};
    }
    const QString path = folder.filePath(QStringLiteral("readings.xlsx"));
    const QByteArray tmp = QFile::encodeName(folder.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows go to disk as they are written
    // The library's own scratch files go into the same private folder. tmp holds the path's bytes
    // until the function returns, after workbook_close.
    options.tmpdir = const_cast<char*>(tmp.constData());
    Writer w;
    w.book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!w.book) {
        error = QStringLiteral("The workbook could not be created in ") + folder.path();
        return {};
    }
    w.sheet = workbook_add_worksheet(w.book, "Readings");
    w.date = workbook_add_format(w.book);
    // Applied by Writer::time to every date cell.
    format_set_num_format(w.date, "dd/mm/yyyy hh:mm:ss");
    w.bold = workbook_add_format(w.book);
    format_set_bold(w.bold);

    const ReadingTable& t = s.table;
    // The labels do not widen their column, so column 0's width follows the header and the times.
    w.text(0, 0, QStringLiteral("Model"), w.bold, false);
    w.text(0, 1, s.meter.model);
    w.text(1, 0, QStringLiteral("Serial number"), w.bold, false);
    w.text(1, 1, s.meter.serial);
    w.text(2, 0, QStringLiteral("Firmware"), w.bold, false);
    w.text(2, 1, s.meter.firmware);
    // Rows are written in order, each whole before the next (the sheet goes to disk row by row).
    w.text(3, 0, QStringLiteral("From"), w.bold, false);
    if (const auto first = t.firstTime())
        w.time(3, 1, *first);
    w.text(4, 0, QStringLiteral("To"), w.bold, false);
    if (const auto last = t.lastTime())
        w.time(4, 1, *last);

    const int header = kFirstDataRow - 1;
    w.text(header, 0, QStringLiteral("Date-Time"), w.bold);
    w.text(header, 1,
           s.kind == ArchiveKind::kLog ? QStringLiteral("Log#") : QStringLiteral("Reading#"),
           w.bold);
    for (int c = 0; c < t.columns.size(); ++c)
        w.text(header, 2 + c, t.columns[c].title, w.bold);

    int row = kFirstDataRow;
    for (const ReadingTable::Row& r : t.rows) {
        if (!r.text.isEmpty()) {
            // A text row is not counted toward the width, so one long line cannot stretch the
            // Date-Time column to kMaxWidth.
            w.text(row++, 0, r.text, nullptr, false);
            continue;
        }
        if (r.time)
            w.time(row, 0, *r.time);
        if (r.number)
            w.number(row, 1, double(*r.number));
        for (int c = 0; c < r.cells.size(); ++c) {
            const ReadingTable::Cell& cell = r.cells[c];
            if (!cell.present)
                continue;
            if (cell.text.isEmpty())
                w.number(row, 2 + c, cell.value);
            else
                w.text(row, 2 + c, cell.text);
        }
        ++row;
    }
    // Widths and the frozen pane are kept in the sheet's settings, written at the close.
    for (int c = 0; c < w.widths.size(); ++c)
        worksheet_set_column(w.sheet, c, c, w.widths[c], nullptr);
    // Freezes everything above row 6: the meter, the period and the header stay in view while
    // scrolling.
    worksheet_freeze_panes(w.sheet, kFirstDataRow, 0);
    const lxw_error closed = workbook_close(w.book);
    if (w.error != LXW_NO_ERROR || closed != LXW_NO_ERROR) {
        // A writing error takes precedence over one reported at closing.
        error = describe(w.error != LXW_NO_ERROR ? w.error : closed);
        return {};
    }
    // The closed file is read back in full; QTemporaryDir removes the folder when it goes out of
    // scope.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return {};
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return {};
    }
    return bytes;
}

bool ReadingWorkbook::write(const QString& path, const Sheet& sheet, QString& error) {
    const QByteArray bytes = make(sheet, error);
    // An empty result means make failed and has already set error; the destination is not touched.
    if (bytes.isEmpty())
        return false;
    return WorkspaceFileIO::replace(path, bytes, error);
}
