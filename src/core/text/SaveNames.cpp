/*
 * Picks the save dialog's default name and its file-type filters from the Display menu's check
 * marks. It also adds an extension to a typed name that has none, chosen by the position of the
 * selected filter.
 */
#include "core/text/SaveNames.h"

QString SaveNames::defaultName(const DisplayKind& kind) {
    // Tested in this order, a later match replacing an earlier one.
    QString name = QStringLiteral("Instrument data");
    if (kind.glp)
        name = QStringLiteral("GLP data");
    if (kind.log)
        name = QStringLiteral("Log data");
    if (kind.realTime)
        name = QStringLiteral("Current data");
    if (kind.maxMin)
        name = QStringLiteral("MaxMin data");
    // Voltage is tested last, so a kind with both log and voltage checked is named "Voltage data".
    if (kind.voltage)
        name = QStringLiteral("Voltage data");
    return name;
}

QStringList SaveNames::saveFilters(const DisplayKind& kind) {
    QStringList filters{QStringLiteral("Text File   (*.txt)")};
    if (kind.log || kind.realTime || kind.listen)
        filters << QStringLiteral("Comma Delimited    (*.csv)")
                << QStringLiteral("Excel workbook (*.xlsx)");
    return filters;
}

QStringList SaveNames::openFilters() {
    return {QStringLiteral("All Files   (*.*)")};
}

QString SaveNames::withDefaultExtension(const QString& path, int filterIndex) {
    if (path.contains(QLatin1Char('.')))
        return path;
    // Example: "run1" with index 1 becomes "run1.csv"; any index other than 0 or 1 gives ".xlsx".
    return path + (filterIndex == 0   ? QStringLiteral(".txt")
                   : filterIndex == 1 ? QStringLiteral(".csv")
                                      : QStringLiteral(".xlsx"));
}
