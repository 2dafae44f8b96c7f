#pragma once

#include "core/readings/ReadingValues.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The workspace's lines as a table, for a spreadsheet or a report: a row per line with its date
// and time, its Log# or Reading#, and a column per quantity and unit. A unit that changes within
// a quantity starts a column of its own, so a column never mixes units. A field that stands for
// no number ("+OVR", dashes) stays text; a line without any reading is a text row.
struct ReadingTable {
    struct Column {
        QString unit;  // as the line prints it ("mS", "C", "mS (2)")
        QString title; // "Conductivity (mS)", "Temperature (C)"
    };
    struct Cell {
        bool present = false;
        double value = 0;
        QString text; // not empty: the field is text
    };
    struct Row {
        std::optional<QDateTime> time;
        std::optional<qint64> number;
        QList<Cell> cells; // one per column (the table's final columns)
        QString text;      // a text row: the line as it stands; empty for a row of readings
    };
    // What the statistics of a column say about its numbers (text fields are not counted).
    struct Statistics {
        int count = 0;
        double minimum = 0, maximum = 0, mean = 0;
        double deviation = 0;                 // the sample standard deviation; 0 for fewer than two
        std::optional<QDateTime> first, last; // of the rows that hold a number here
    };

    QList<Column> columns;
    QList<Row> rows;

    // lines: the workspace's lines (ends removed); empty lines are left out. header: the
    // percent-format meters' column header (empty otherwise); today: for dates without a year.
    // arrivals: when each line arrived (ms since the epoch, -1: unknown), the time of a line
    // that prints none of its own.
    static ReadingTable build(const QStringList& lines, QStringView header = {}, QDate today = {},
                              const QList<qint64>& arrivals = {});
    // A text's lines, ended by LF, CR LF or a lone CR.
    static ReadingTable fromText(const QString& text, QStringView header = {}, QDate today = {});

    Statistics statistics(int column) const;
    // The first and last date and time of the rows, when any row has one.
    std::optional<QDateTime> firstTime() const;
    std::optional<QDateTime> lastTime() const;
};

// The quantity a unit measures, for a column title: "Conductivity" for "mS", "Temperature" for
// "C"; empty when the unit says nothing more than itself (a percent meter's column title).
QString quantityOf(const QString& unit);
