#include "core/readings/ReadingValues.h"

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int digits(QStringView s, qsizetype at, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (at + i >= s.size() || !isDigit(s[at + i]))
            return -1;
        v = v * 10 + s[at + i].digitValue();
    }
    return v;
}

bool isTimeMark(QChar c) {
    return c == QLatin1Char(':') || c == QLatin1Char('.');
}

struct Found {
    QDateTime time;
    qsizetype start = 0;
    qsizetype end = 0;
};

// "dd/mm/yyyy hh:mm:ss", with one or two spaces, a two-digit year, no year ("dd/mm hh:mm"),
// no seconds, or dots in the time (a QR32 record as the meter sends it).
std::optional<Found> dateTimeAt(QStringView s, qsizetype i, QDate today) {
    const int day = digits(s, i, 2);
    const int month = digits(s, i + 3, 2);
    if (day < 0 || month < 0 || s[i + 2] != QLatin1Char('/'))
        return std::nullopt;
    qsizetype p = i + 5;
    int year = -1;
    if (p < s.size() && s[p] == QLatin1Char('/')) {
        if ((year = digits(s, p + 1, 4)) >= 0)
            p += 5;
        else if ((year = digits(s, p + 1, 2)) >= 0) {
            year += year < 76 ? 2000 : 1900;
            p += 3;
        } else
            return std::nullopt;
    }
    qsizetype spaces = 0;
    while (p + spaces < s.size() && spaces < 2 && s[p + spaces] == QLatin1Char(' '))
        ++spaces;
    p += spaces;
    const int hour = digits(s, p, 2);
    const int minute = digits(s, p + 3, 2);
    if (spaces == 0 || hour < 0 || minute < 0 || !isTimeMark(s[p + 2]))
        return std::nullopt;
    p += 5;
    int second = 0;
    if (p + 2 < s.size() && isTimeMark(s[p]) && digits(s, p + 1, 2) >= 0) {
        second = digits(s, p + 1, 2);
        p += 3;
    }
    if (year < 0) {
        year = today.isValid() ? today.year() : QDate::currentDate().year();
        if (today.isValid() && QDate(year, month, day) > today)
            --year;
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return Found{QDateTime(date, time), i, p};
}

std::optional<Found> findDateTime(QStringView s, QDate today) {
    for (qsizetype i = 0; i + 10 < s.size(); ++i) {
        if (i > 0 && isDigit(s[i - 1]))
            continue;
        if (auto f = dateTimeAt(s, i, today))
            return f;
    }
    return std::nullopt;
}

bool isUnitChar(QChar c) {
    return c.isLetter() || c == QLatin1Char('%') || c == QLatin1Char('/') ||
           c == QChar(0xB0); // degree sign
}

// The title of the header column that holds position last, empty when none does. Columns
// begin where a title begins after a space and reach to the next title.
QString columnTitle(QStringView header, qsizetype last) {
    QString title;
    for (qsizetype q = 0; q < header.size() && q <= last; ++q) {
        if (header[q].isSpace() || (q > 0 && !header[q - 1].isSpace()))
            continue;
        qsizetype e = q;
        while (e < header.size() && !header[e].isSpace())
            ++e;
        title = header.mid(q, e - q).toString();
    }
    const bool isCount = title.contains(QLatin1Char('#'));
    if (isCount || title.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0 ||
        title.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return {};
    return title;
}

// The length of a field that stands for a reading the meter could not give, at i: "+OVR",
// "-OVR", "OVR" or a run of two or more dashes; 0 when none starts there.
qsizetype noNumberAt(QStringView s, qsizetype i) {
    const QStringView rest = s.mid(i);
    if (rest.startsWith(QLatin1String("+OVR")) || rest.startsWith(QLatin1String("-OVR")))
        return 4;
    if (rest.startsWith(QLatin1String("OVR")))
        return 3;
    qsizetype e = i;
    while (e < s.size() && s[e] == QLatin1Char('-'))
        ++e;
    return e - i >= 2 ? e - i : 0;
}

// The unit after a field ending at e: at once or after one space, letters and the like up to a
// word's end. Empty when none follows; ue is then e.
QString unitAfter(QStringView s, qsizetype e, qsizetype& ue) {
    const qsizetype n = s.size();
    const qsizetype u = e < n && s[e] == QLatin1Char(' ') ? e + 1 : e;
    ue = u;
    while (ue < n && isUnitChar(s[ue]))
        ++ue;
    const bool unitEnds = ue == n || !(isDigit(s[ue]) || s[ue] == '.' || s[ue] == '*');
    if (ue > u && unitEnds)
        return s.mid(u, ue - u).toString();
    ue = e;
    return {};
}

// A unit met before in the line gets its count: "mS", "mS (2)", ...
QString counted(const QList<ReadingValue>& values, QString unit) {
    int repeat = 1;
    for (const ReadingValue& v : values)
        repeat += v.unit == unit || v.unit.startsWith(unit + QLatin1String(" ("));
    if (repeat > 1)
        unit += QStringLiteral(" (%1)").arg(repeat);
    return unit;
}

} // namespace

namespace ReadingValues {

ReadingLine parse(QStringView line, QStringView header, QDate today) {
    ReadingLine out;
    QString s = line.toString();
    if (const auto found = findDateTime(s, today)) {
        out.time = found->time;
        for (qsizetype k = found->start; k < found->end; ++k)
            s[k] = QLatin1Char(' ');
    }
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (i < n) {
        // A number starts a word: not glued to letters or digits before it ("V1.21").
        const bool sign = s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-');
        const qsizetype first = sign ? i + 1 : i;
        const bool wordStart = i == 0 || !(s[i - 1].isLetterOrNumber() || s[i - 1] == '.' ||
                                           s[i - 1] == '*' || s[i - 1] == '-');
        const bool startsNumber =
            first < n && (isDigit(s[first]) || ((s[first] == '.' || s[first] == '*') &&
                                                first + 1 < n && isDigit(s[first + 1])));
        if (wordStart && !startsNumber) {
            if (const qsizetype len = noNumberAt(s, i)) {
                qsizetype ue = i + len;
                QString unit = unitAfter(s, i + len, ue);
                if (unit.isEmpty())
                    unit = columnTitle(header, i + len - 1);
                if (!unit.isEmpty())
                    out.values.append({0, counted(out.values, unit), s.mid(i, len)});
                i = ue;
                continue;
            }
        }
        if (!wordStart || !startsNumber) {
            ++i;
            continue;
        }
        qsizetype e = first;
        bool mark = false;
        QString number = sign ? QString(s[i]) : QString();
        while (e < n && (isDigit(s[e]) || (!mark && (s[e] == '.' || s[e] == '*')))) {
            mark = mark || !isDigit(s[e]);
            number += isDigit(s[e]) ? s[e] : QLatin1Char('.');
            ++e;
        }
        qsizetype ue = e;
        QString unit = unitAfter(s, e, ue);
        if (unit.isEmpty() && e < n && s[e].isLetterOrNumber()) {
            i = e; // glued to something that is no unit: not a reading
            continue;
        }
        if (unit.isEmpty())
            unit = columnTitle(header, e - 1);
        bool ok = false;
        const double value = number.toDouble(&ok);
        if (ok && !unit.isEmpty())
            out.values.append({value, counted(out.values, unit), {}});
        else if (ok && !mark && !sign && !out.number && out.values.isEmpty() &&
                 (i == 0 || s[i - 1].isSpace()) && (e == n || s[e].isSpace()))
            out.number = number.toLongLong();
        i = unit.isEmpty() ? e : ue;
    }
    return out;
}

} // namespace ReadingValues
