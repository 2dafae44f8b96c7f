#include "core/workspace/WorkspaceModel.h"

#include <algorithm>

void WorkspaceModel::setText(const QString& text) {
    text_ = text;
    archiveItem_ = 0;
    lineStarts_.assign(1, 0);
    scanLines(0);
    // The same lines made over (the conversions at the end of a run) keep their arrival times;
    // an emptied workspace starts a new table.
    if (text_.isEmpty())
        arrivals_.clear();
    while (!arrivals_.empty() && arrivals_.back().line >= lineCount())
        arrivals_.pop_back();
    emit reset();
}

void WorkspaceModel::append(const QString& text, std::optional<qint64> arrivalMs) {
    if (text.isEmpty())
        return;
    archiveItem_ = 0;
    // An append begins in the last line; an entry for a line that is gone, or for an append that
    // added no line break, gives way to this one.
    const int line = lineCount() - 1;
    while (!arrivals_.empty() && arrivals_.back().line >= line)
        arrivals_.pop_back();
    arrivals_.push_back({line, arrivalMs.value_or(kUnknown)});
    // A CR at the end may yet be the first half of a CR LF: scan again from there.
    const qsizetype from = text_.endsWith(u'\r') ? text_.size() - 1 : text_.size();
    if (from < text_.size())
        lineStarts_.pop_back();
    text_ += text;
    scanLines(from);
    emit appended(text, arrivalMs.value_or(kUnknown));
}

void WorkspaceModel::scanLines(qsizetype from) {
    const qsizetype size = text_.size();
    for (qsizetype i = from; i < size; ++i) {
        const QChar c = text_[i];
        if (c == u'\r' && i + 1 < size && text_[i + 1] == u'\n')
            ++i;
        if (c == u'\r' || c == u'\n')
            lineStarts_.push_back(i + 1);
    }
}

QString WorkspaceModel::line(int number) const {
    if (number < 0 || number >= lineCount())
        return QString();
    const qsizetype start = lineStarts_[size_t(number)];
    qsizetype end = number + 1 < lineCount() ? lineStarts_[size_t(number) + 1] : text_.size();
    while (end > start && (text_[end - 1] == u'\n' || text_[end - 1] == u'\r'))
        --end;
    return text_.mid(start, end - start);
}

std::optional<qint64> WorkspaceModel::arrivalOf(int number) const {
    auto it = std::upper_bound(arrivals_.begin(), arrivals_.end(), number,
                               [](int n, const Arrival& a) { return n < a.line; });
    if (it == arrivals_.begin() || std::prev(it)->msecs == kUnknown)
        return std::nullopt;
    return std::prev(it)->msecs;
}

void WorkspaceModel::setKind(Kind kind) {
    if (kind == kind_)
        return;
    kind_ = kind;
    emit kindChanged(kind);
}

void WorkspaceModel::keepForUndo(const QString& text, const QString& header) {
    undoText_ = text;
    undoHeader_ = header;
}
