/*
 * Builds a table of readings from text lines and summarises its columns. build parses each line
 * with ReadingValues::parse and gives each unit not seen before a new column, in order of first
 * appearance. It then pads every row to the final column count, so statistics, firstTime and
 * lastTime can index cells directly. quantityOf maps a unit to the quantity shown in a column's
 * title.
 */
#include "core/readings/ReadingTable.h"

#include "core/archive/ArchiveTypes.h"

#include <QHash>
#include <cmath>

QString quantityOf(const QString& unit) {
    // A repeated unit ("mS (2)") measures what the unit does.
    const QString base = unit.section(QLatin1String(" ("), 0, 0);
    // Only the part before "/" is looked up: "uS/cm" and "uS (2)" both find "uS".
    const QString u = base.section(QLatin1Char('/'), 0, 0);
    static const QHash<QString, QString> kQuantities{
        {"mS", "Conductivity"}, {"uS", "Conductivity"},
        {"S", "Conductivity"},  {"ppK", "TDS"},
        {"ppM", "TDS"},         {"ppm", "TDS"},
        {"ppt", "Salinity"},    {"C", "Temperature"},
        {"F", "Temperature"},   {"\u00b0C", "Temperature"},
        {"mV", "Potential"},    {"V", "Voltage"},
        {"%", "Percent"},       {"MO", "Resistivity"},
        {"KO", "Resistivity"},
    };
    return kQuantities.value(u);
}

namespace {
QString titleOf(const QString& unit) {
    const QString quantity = quantityOf(unit);
    if (quantity.isEmpty())
        return unit;
    const QString base = unit.section(QLatin1String(" ("), 0, 0);
    const QString repeat = unit.mid(base.size());
    // "mS (2)" becomes "Conductivity (mS) (2)"; a unit with no quantity is its own title.
    return quantity + QStringLiteral(" (") + base + QLatin1Char(')') + repeat;
}
} // namespace

ReadingTable ReadingTable::build(const QStringList& lines, QStringView header, QDate today,
                                 const QList<qint64>& arrivals) {
    ReadingTable table;
    QHash<QString, int> columnOf;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        line.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        if (line.trimmed().isEmpty())
            continue;
        const ReadingLine reading = ReadingValues::parse(line, header, today);
        Row row;
        if (reading.values.isEmpty()) {
            row.text = line.trimmed();
            table.rows.append(row);
            continue;
        }
        row.time = reading.time;
        // arrivals is indexed by line, blank lines included, so it must line up with lines, not
        // with rows.
        if (!row.time && i < arrivals.size() && arrivals[i] >= 0)
            row.time = QDateTime::fromMSecsSinceEpoch(arrivals[i]);
        row.number = reading.number;
        for (const ReadingValue& v : reading.values) {
            auto it = columnOf.find(v.unit);
            if (it == columnOf.end()) {
                it = columnOf.insert(v.unit, int(table.columns.size()));
                table.columns.append({v.unit, titleOf(v.unit)});
            }
            // A row grows only as far as its highest column; columns found in later rows are
            // padded in at the end.
            if (row.cells.size() <= *it)
                row.cells.resize(*it + 1);
            row.cells[*it] = {true, v.value, v.text};
        }
        table.rows.append(row);
    }
    for (Row& row : table.rows)
        row.cells.resize(table.columns.size());
    return table;
}

ReadingTable ReadingTable::fromText(const QString& text, QStringView header, QDate today) {
    return build(ArchiveItem::linesOf(text), header, today);
}

ReadingTable::Statistics ReadingTable::statistics(int column) const {
    Statistics s;
    if (column < 0 || column >= columns.size())
        return s;
    // Welford's running mean and sum of squares: steady for long runs of close values.
    double mean = 0, squares = 0;
    for (const Row& row : rows) {
        if (column >= row.cells.size())
            continue;
        const Cell& c = row.cells[column];
        // Text fields such as "+OVR" are left out of every figure.
        if (!c.present || !c.text.isEmpty())
            continue;
        ++s.count;
        // The first number sets both bounds, so the zero defaults never take part.
        if (s.count == 1)
            s.minimum = s.maximum = c.value;
        s.minimum = std::min(s.minimum, c.value);
        s.maximum = std::max(s.maximum, c.value);
        const double delta = c.value - mean;
        mean += delta / s.count;
        // For values 2 and 4: after 2, mean 2 and squares 0; after 4, delta 2, mean 3, squares 0 +
        // 2·1 = 2, so the deviation is √(2/1) ≈ 1.41.
        squares += delta * (c.value - mean);
        if (row.time) {
            // first and last come only from rows that hold a number in this column and carry a
            // time.
            if (!s.first)
                s.first = row.time;
            s.last = row.time;
        }
    }
    s.mean = mean;
    s.deviation = s.count > 1 ? std::sqrt(squares / (s.count - 1)) : 0;
    return s;
}

std::optional<QDateTime> ReadingTable::firstTime() const {
    for (const Row& row : rows)
        if (row.time)
            return row.time;
    return std::nullopt;
}

std::optional<QDateTime> ReadingTable::lastTime() const {
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        if (it->time)
            return it->time;
    return std::nullopt;
}
