// Workspace lines read as readings, for the chart, the workbook and the report: any text, with
// or without a percent meter's column header.
#include "FuzzInput.h"
#include "core/readings/ReadingTable.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const QString header = FuzzInput::wireText(in.takePart());
    const QString text = FuzzInput::wireText(in.rest());
    const ReadingTable table = ReadingTable::fromText(text, header, QDate(2026, 12, 8));
    for (const ReadingTable::Row& row : table.rows) {
        FUZZ_CHECK(row.cells.size() == table.columns.size(), text);
        if (!row.text.isEmpty())
            for (const ReadingTable::Cell& cell : row.cells)
                FUZZ_CHECK(!cell.present, text);
    }
    for (int c = -1; c <= int(table.columns.size()); ++c) {
        const ReadingTable::Statistics s = table.statistics(c);
        FUZZ_CHECK(s.count <= table.rows.size(), text);
        // Readings are short numbers, so the mean stays between the extremes (with rounding).
        if (s.count > 0 && std::isfinite(s.mean))
            FUZZ_CHECK(s.minimum <= s.mean + 1e-9 * std::abs(s.mean) + 1e-300 &&
                           s.mean <= s.maximum + 1e-9 * std::abs(s.mean) + 1e-300 &&
                           !(s.deviation < 0),
                       text);
    }
    return 0;
}
