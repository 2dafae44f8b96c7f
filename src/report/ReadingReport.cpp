/*
 * Renders a ReportContent as a PDF held in memory. The Pages class walks a fixed order of sections
 * (title, statistics, chart, readings, GLP, seal, sign-off) with a vertical cursor y_, a page
 * counter and the current font. Every drawing call checks p_, so the first pass, with no painter,
 * only measures and counts pages. The second pass draws the same layout with the total known. make
 * sets up the QPdfWriter on a QBuffer and runs both passes; write passes the bytes to
 * WorkspaceFileIO::replace.
 */
#include "report/ReadingReport.h"

#include "core/archive/Attribution.h"
#include "core/readings/PointThinning.h"
#include "core/readings/ReadingTable.h"
#include "core/text/WorkspaceFileIO.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Everything is laid out in points: the writer's resolution is 72 dots an inch.
constexpr int kDpi = 72;
// The margin on all four sides. make sets the writer's own margins to zero, so these are the only
// margins the page has.
constexpr double kMargin = 40;
constexpr double kRow = 11;     // a line of the readings table
constexpr double kTextSize = 8; // the tables' type
// The band each chart panel takes, not counting the 10 points of spacing that follow it.
constexpr double kChartHeight = 130;

// Ten significant digits; 'g' drops trailing zeros and switches to an exponent for very large or
// small values, so 7.0 shows as "7" and 1234567.891 as "1234567.891".
QString shown(double v) {
    return QString::number(v, 'g', 10);
}
// Seven significant digits for computed means and deviations, so 1/3 prints as "0.3333333" rather
// than a long tail of digits.
QString shownStatistic(double v) {
    return QString::number(v, 'g', 7);
}
// An empty string when there is no time, so the cell stays blank.
QString shownTime(const std::optional<QDateTime>& t) {
    return t ? t->toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) : QString();
}

// Unknown kinds fall back to "Readings". The same title also goes into the PDF's metadata in make.
QString kindTitle(const QString& kind) {
    if (kind == ArchiveKind::kLog)
        return QStringLiteral("Logged readings");
    if (kind == ArchiveKind::kRealTime)
        return QStringLiteral("Real-time readings");
    if (kind == ArchiveKind::kListen)
        return QStringLiteral("Listened lines");
    if (kind == ArchiveKind::kGlp)
        return QStringLiteral("GLP records");
    if (kind == ArchiveKind::kMaxMin)
        return QStringLiteral("Max/min records");
    return QStringLiteral("Readings");
}

// Lays the report out page by page. It runs twice: once without drawing, to count the pages,
// then drawing, so every page can say "Page n of m".
class Pages {
public:
    // The page size comes from the writer's paint rectangle in points, which is the whole sheet
    // because make zeroes the margins. The fonts are chosen by family with a style hint, so a sans
    // or monospaced face can stand in if the named family is missing.
    Pages(QPdfWriter& writer, const ReportContent& content, const ReadingTable& table)
        : writer_(writer), c_(content), t_(table) {
        const QRectF page = writer.pageLayout().paintRect(QPageLayout::Point);
        width_ = page.width();
        height_ = page.height();
        sans_ = QFont(QStringLiteral("Liberation Sans"));
        sans_.setStyleHint(QFont::SansSerif);
        mono_ = QFont(QStringLiteral("Liberation Mono"));
        mono_.setStyleHint(QFont::TypeWriter);
    }

    // Returns the number of pages; false from painter when the writer would not draw.
    int run(QPainter* painter, int total) {
        // Resets the state shared by both passes, so the second pass lays everything out exactly
        // as the first did.
        p_ = painter;
        total_ = total;
        page_ = 0;
        // The first page has no page before it to finish, so no footer is drawn here.
        newPage(false);
        title();
        statistics();
        chart();
        readings();
        glp();
        seal();
        signOff();
        // Only the last page's footer is drawn here; newPage draws the footers of the pages before
        // it.
        footer();
        // After the counting pass this is the total that the drawing pass prints as "of m".
        return page_;
    }

private:
    // font_ is kept even without a painter, so textWidth measures the same in the counting pass as
    // in the drawing pass.
    void setFont(const QFont& base, double size, bool bold = false) {
        font_ = base;
        font_.setPointSizeF(size);
        font_.setBold(bold);
        if (p_)
            p_->setFont(font_);
    }
    double textWidth(const QString& s) const {
        // Measured against the writer as the paint device, whose 72 dpi makes one unit one point.
        return QFontMetricsF(font_, &writer_).horizontalAdvance(s);
    }
    void text(double x, double y, const QString& s) {
        if (p_)
            p_->drawText(QPointF(x, y), s);
    }
    void textRight(double right, double y, const QString& s) { text(right - textWidth(s), y, s); }
    // A line of text cut to fit width.
    void textIn(double x, double y, double width, const QString& s) {
        // Text too wide for the width is cut and ends in an ellipsis, so a long cell never runs
        // into the next column.
        text(x, y, QFontMetricsF(font_, &writer_).elidedText(s, Qt::ElideRight, width));
    }

    void footer() {
        setFont(sans_, 8);
        const QString n = QStringLiteral("Page %1 of %2").arg(page_).arg(total_);
        // Right-aligned at the right margin, halfway between the bottom margin and the page edge.
        textRight(width_ - kMargin, height_ - kMargin / 2, n);
    }
    // The footer is drawn before the break, so it lands on the page being finished. page_ is
    // counted in both passes, but the writer only turns the page when drawing.
    void newPage(bool finish = true) {
        if (finish) {
            footer();
            if (p_)
                writer_.newPage();
        }
        ++page_;
        pageHeader();
    }
    // Three lines with baselines at 30, 41 and 52, a rule at 56, then the cursor at 72 for the
    // page's content.
    void pageHeader() {
        const ArchiveMeter& m = c_.meter;
        setFont(sans_, 9, true);
        QString meter = QStringLiteral("Meter %1, serial number %2, firmware %3")
                            .arg(m.model.isEmpty() ? QStringLiteral("-") : m.model,
                                 m.serial.isEmpty() ? QStringLiteral("-") : m.serial,
                                 m.firmware.isEmpty() ? QStringLiteral("-") : m.firmware);
        double y = kMargin / 2 + 10;
        text(kMargin, y, meter);
        setFont(sans_, 8);
        // A table without a first time is treated as wholly undated.
        const QString period = t_.firstTime()
                                   ? QStringLiteral("Period %1 to %2")
                                         .arg(shownTime(t_.firstTime()), shownTime(t_.lastTime()))
                                   : QStringLiteral("Period: the readings carry no dates");
        text(kMargin, y += 11, period);
        text(kMargin, y += 11,
             QStringLiteral("%1, report made by %2 on %3, %4")
                 .arg(c_.version, c_.user, c_.host,
                      c_.made.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))));
        if (p_)
            p_->drawLine(QPointF(kMargin, y + 4), QPointF(width_ - kMargin, y + 4));
        y_ = y + 20;
    }
    // Starts a new page when a block of that height would cross the bottom margin. On A4 (842
    // points high) that is at 802.
    void need(double height) {
        if (y_ + height > bottom())
            newPage();
    }
    double bottom() const { return height_ - kMargin; }
    void heading(const QString& s) {
        // Asks for 48 points although the heading itself takes 32, so a heading is never left at
        // the foot of a page with no room for a row under it.
        need(48);
        setFont(sans_, 12, true);
        y_ += 18;
        text(kMargin, y_, s);
        y_ += 14;
    }

    void title() {
        setFont(sans_, 16, true);
        y_ += 6;
        text(kMargin, y_, kindTitle(c_.kind));
        y_ += 12;
        setFont(sans_, 9);
        text(kMargin, y_ += 4,
             QStringLiteral("%1 lines, %2 quantities").arg(t_.rows.size()).arg(t_.columns.size()));
        y_ += 6;
    }

    void statistics() {
        heading(QStringLiteral("Statistics"));
        const QStringList titles{"Quantity", "Count",          "Minimum", "Maximum",
                                 "Mean",     "Std. deviation", "First",   "Last"};
        // Fractions of the usable width that add up to 1.0. On A4 (515 points usable) the Quantity
        // column gets about 113 points.
        const double widths[] = {0.22, 0.07, 0.09, 0.09, 0.1, 0.11, 0.16, 0.16};
        auto row = [&](const QStringList& cells, bool bold) {
            need(kRow);
            setFont(sans_, kTextSize, bold);
            double x = kMargin;
            const double usable = width_ - 2 * kMargin;
            for (int i = 0; i < cells.size(); ++i) {
                // A 4-point gap separates the columns. The baseline sits 8 points into the
                // 11-point row.
                textIn(x, y_ + 8, usable * widths[i] - 4, cells[i]);
                x += usable * widths[i];
            }
            y_ += kRow;
        };
        row(titles, true);
        for (int col = 0; col < t_.columns.size(); ++col) {
            const ReadingTable::Statistics s = t_.statistics(col);
            // A quantity without numeric values gets a two-cell row, so the rest of its columns
            // stay blank.
            if (s.count == 0) {
                row({t_.columns[col].title, "0"}, false);
                continue;
            }
            row({t_.columns[col].title, QString::number(s.count), shown(s.minimum),
                 shown(s.maximum), shownStatistic(s.mean), shownStatistic(s.deviation),
                 shownTime(s.first), shownTime(s.last)},
                false);
        }
    }

    // One panel per quantity: its values over time (or over the line number when the lines
    // carry no time), drawn as vector lines.
    void chart() {
        heading(QStringLiteral("Chart"));
        // When the table has a time, the x axis is milliseconds since the epoch and rows without a
        // time are left out. Otherwise x is the row index.
        const bool timed = t_.firstTime().has_value();
        for (int col = 0; col < t_.columns.size(); ++col) {
            QList<QPointF> points;
            for (int r = 0; r < t_.rows.size(); ++r) {
                const ReadingTable::Row& row = t_.rows[r];
                // Also skips cells whose text stands in for a value, so only real numbers are
                // plotted.
                if (col >= row.cells.size() || !row.cells[col].present ||
                    !row.cells[col].text.isEmpty() || (timed && !row.time))
                    continue;
                const double x = timed ? double(row.time->toMSecsSinceEpoch()) : double(r);
                points.append({x, row.cells[col].value});
            }
            if (points.isEmpty())
                continue;
            // Keeps the whole panel and its spacing on one page.
            need(kChartHeight + 10);
            panel(t_.columns[col].title, points, timed);
            y_ += kChartHeight + 10;
        }
    }
    void panel(const QString& title, QList<QPointF> points, bool timed) {
        // Sorted by x so the line runs left to right. A stable sort keeps rows with equal times in
        // table order.
        std::stable_sort(points.begin(), points.end(),
                         [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
        // Leaves 50 points on the left for the value labels, 12 at the top for the title and 22 at
        // the bottom for the time labels, which gives a plot 96 points high.
        const QRectF area(kMargin + 50, y_ + 12, width_ - 2 * kMargin - 60, kChartHeight - 34);
        double low = points.first().y(), high = low;
        for (const QPointF& p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        // Pads the range by 5% on each side. A flat series gets max(1, 5% of its value): all 7.0
        // gives 6..8, and all 100 gives 95..105. This keeps high - low above zero.
        const double margin =
            high > low ? (high - low) * 0.05 : std::max(1.0, std::abs(low) * 0.05);
        low -= margin;
        high += margin;
        const double from = points.first().x();
        // A single point, or all points at one x, gets a span of 1 so the mapping below never
        // divides by zero.
        const double to = points.last().x() > from ? points.last().x() : from + 1;
        setFont(sans_, 9, true);
        text(kMargin, y_ + 8, title);
        // The counting pass stops here; run's caller still advances y_ by the full panel height,
        // so both passes stay in step.
        if (!p_)
            return;
        setFont(sans_, 7);
        p_->setPen(QPen(Qt::black, 0.5));
        p_->drawRect(area);
        textRight(area.left() - 3, area.top() + 6, shown(high));
        textRight(area.left() - 3, area.bottom(), shown(low));
        auto label = [&](double x) {
            return timed ? QDateTime::fromMSecsSinceEpoch(qint64(x)).toString(
                               QStringLiteral("dd/MM/yyyy hh:mm:ss"))
                         : QStringLiteral("line %1").arg(qint64(x) + 1);
        };
        text(area.left(), area.bottom() + 10, label(from));
        textRight(area.right(), area.bottom() + 10, label(to));
        // Only the thinned points are drawn; the axis labels above still use the full span
        // from..to.
        const QList<QPointF> drawn = thinnedPoints(points, from, to, int(area.width()));
        QPainterPath path;
        for (int i = 0; i < drawn.size(); ++i) {
            // x maps linearly from..to onto the plot's width. y is inverted because page y grows
            // downward, so low lands on the bottom edge and high on the top edge.
            const QPointF at(area.left() + (drawn[i].x() - from) / (to - from) * area.width(),
                             area.bottom() - (drawn[i].y() - low) / (high - low) * area.height());
            if (i == 0)
                path.moveTo(at);
            else
                path.lineTo(at);
        }
        p_->setPen(QPen(QColor(0, 70, 160), 0.7));
        p_->drawPath(path);
        // A path with only a moveTo draws nothing, so a lone point is marked with a dot.
        if (drawn.size() == 1)
            p_->drawEllipse(path.currentPosition(), 1.5, 1.5);
        // Restores the default pen for the sections drawn after the chart.
        p_->setPen(QPen(Qt::black));
    }

    void readings() {
        // The readings table always starts on a fresh page.
        newPage();
        heading(QStringLiteral("Readings"));
        const QString number =
            c_.kind == ArchiveKind::kLog ? QStringLiteral("Log#") : QStringLiteral("Reading#");
        QStringList titles{QStringLiteral("Date-Time"), number};
        for (const ReadingTable::Column& col : t_.columns)
            titles << col.title;
        const double usable = width_ - 2 * kMargin;
        const double timeWidth = 100, numberWidth = 45;
        // The width left after the time and number columns is shared among the quantities: 515 -
        // 145 = 370 on A4 gives 92.5 each for four. With no quantities this is 0, avoiding a
        // division by zero.
        const double each = t_.columns.isEmpty()
                                ? 0
                                : (usable - timeWidth - numberWidth) / double(t_.columns.size());
        // Redrawn after each page break. It leaves the monospaced font set for the rows.
        auto header = [&] {
            setFont(sans_, kTextSize, true);
            double x = kMargin;
            for (int i = 0; i < titles.size(); ++i) {
                const double w = i == 0 ? timeWidth : i == 1 ? numberWidth : each;
                textIn(x, y_ + 8, w - 4, titles[i]);
                x += w;
            }
            y_ += kRow;
            setFont(mono_, kTextSize);
        };
        header();
        for (const ReadingTable::Row& row : t_.rows) {
            // Checks the bottom directly instead of calling need(), so the column header can be
            // repeated on the new page.
            if (y_ + kRow > bottom()) {
                newPage();
                header();
            }
            // A line that is not a reading is shown across the full width.
            if (!row.text.isEmpty()) {
                textIn(kMargin, y_ + 8, usable, row.text);
                y_ += kRow;
                continue;
            }
            text(kMargin, y_ + 8, shownTime(row.time));
            if (row.number)
                text(kMargin + timeWidth, y_ + 8, QString::number(*row.number));
            for (int c = 0; c < row.cells.size(); ++c) {
                const ReadingTable::Cell& cell = row.cells[c];
                if (cell.present)
                    textIn(kMargin + timeWidth + numberWidth + c * each, y_ + 8, each - 4,
                           cell.text.isEmpty() ? shown(cell.value) : cell.text);
            }
            y_ += kRow;
        }
    }

    void glp() {
        heading(QStringLiteral("GLP records"));
        setFont(sans_, 9);
        if (c_.glp.isEmpty()) {
            need(kRow);
            text(kMargin, y_ + 8, QStringLiteral("No GLP records of this meter are archived."));
            y_ += kRow;
            return;
        }
        need(kRow);
        text(kMargin, y_ + 8, QStringLiteral("As last archived, fetched %1:").arg(c_.glpStarted));
        y_ += kRow + 2;
        setFont(mono_, kTextSize);
        for (const QString& line : c_.glp) {
            need(kRow);
            // Carriage returns are stripped, so lines archived with CR LF endings print cleanly.
            textIn(kMargin, y_ + 8, width_ - 2 * kMargin, QString(line).remove(u'\r'));
            y_ += kRow;
        }
    }

    void seal() {
        heading(QStringLiteral("Archive"));
        setFont(sans_, 9);
        QStringList lines;
        // 0 means the readings are not in the archive, so no item or audit details follow.
        if (c_.archiveItem == 0) {
            lines << QStringLiteral("These readings are not in the archive.");
        } else {
            lines << QStringLiteral("Archive item %1").arg(c_.archiveItem);
            if (c_.auditRow != 0)
                lines << QStringLiteral("Audit row %1 (%2), hash:")
                             .arg(c_.auditRow)
                             .arg(c_.auditEvent);
            else
                lines << QStringLiteral("No audit row seals this item yet.");
        }
        for (const QString& line : lines) {
            need(kRow + 2);
            text(kMargin, y_ + 8, line);
            y_ += kRow + 2;
        }
        // The hash gets a line of its own in the monospaced face.
        if (c_.auditRow != 0) {
            setFont(mono_, 9);
            need(kRow + 2);
            text(kMargin, y_ + 8, c_.auditHash);
            y_ += kRow + 2;
            setFont(sans_, 9);
        }
        // With no verification text, the line is left out.
        if (!c_.chain.isEmpty()) {
            need(kRow + 2);
            text(kMargin, y_ + 8, QStringLiteral("At the time of this report: ") + c_.chain);
            y_ += kRow + 2;
        }
    }

    void signOff() {
        heading(QStringLiteral("Sign-off"));
        // Reserves 180 points so both sign-off blocks stay together on one page. Each block is 90
        // points tall: the label at +10 and the fields at +34, +54 and +74.
        need(2 * 90);
        for (const QString& who : {QStringLiteral("Performed by"), QStringLiteral("Reviewed by")}) {
            setFont(sans_, 10, true);
            text(kMargin, y_ + 10, who);
            setFont(sans_, 9);
            double y = y_ + 34;
            for (const QString& field :
                 {QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Signature")}) {
                text(kMargin, y, field);
                if (p_)
                    p_->drawLine(QPointF(kMargin + 60, y + 2), QPointF(kMargin + 300, y + 2));
                y += 20;
            }
            y_ += 90;
        }
    }

    QPdfWriter& writer_;
    const ReportContent& c_;
    const ReadingTable& t_;
    // Null during the counting pass.
    QPainter* p_ = nullptr;
    QFont sans_, mono_, font_;
    double width_ = 0, height_ = 0, y_ = 0;
    int page_ = 0, total_ = 0;
};

} // namespace

namespace ReadingReport {

QPageSize::PageSizeId paperFor(const QLocale& locale) {
    return locale.measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter
                                                                   : QPageSize::A4;
}

void attribute(ReportContent& content) {
    const Attribution a = Attribution::current();
    content.user = a.user;
    content.host = a.host;
    content.version = a.version;
    // Local time, as printed in each page header.
    content.made = QDateTime::currentDateTime();
}

QByteArray make(const ReportContent& content, QString& error) {
    const ReadingTable& table = content.table;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(content.paper));
    // Zero margins give Pages the whole sheet; it places its own kMargin.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(QStringLiteral("Telvio report: ") + kindTitle(content.kind));
    writer.setCreator(content.version);
    Pages pages(writer, content, table);
    // The counting pass: no painter, and the total is not yet known.
    const int total = pages.run(nullptr, 0);
    QPainter painter;
    // A failure after the counting pass leaves the QBuffer's bytes unused; only the empty array is
    // returned.
    if (!painter.begin(&writer)) {
        error = QStringLiteral("The report could not be drawn.");
        return {};
    }
    pages.run(&painter, total);
    // A painter that fails at end, or a writer that produced nothing, is reported as a drawing
    // failure.
    if (!painter.end() || bytes.isEmpty()) {
        error = QStringLiteral("The report could not be drawn.");
        return {};
    }
    return bytes;
}

bool write(const QString& path, const ReportContent& content, QString& error) {
    // When make fails, its error is kept and replace is not called, so the file at path is
    // untouched.
    const QByteArray bytes = make(content, error);
    return !bytes.isEmpty() && WorkspaceFileIO::replace(path, bytes, error);
}

} // namespace ReadingReport
