#pragma once

#include <QObject>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

// The workspace: its text, what it holds (the display kind), when each received line arrived,
// whether it was saved, and the copy a Clear keeps for Undo (with the header then shown).
// Lines end at LF, at CR LF or at a lone CR, as the text view shows them. The view, the chart
// and the journal follow it through appended() and reset().
class WorkspaceModel : public QObject {
    Q_OBJECT
public:
    enum class Kind { None, RealTime, Log, Glp, Voltage, MaxMin, Listen };
    // The arrival time of lines that were not received.
    static constexpr qint64 kUnknown = std::numeric_limits<qint64>::min();
    Q_ENUM(Kind)

    const QString& text() const { return text_; }
    // The whole text replaced. Arrival times stay with the lines that are still there (the
    // conversions at the end of a run keep every line) and go when the workspace is emptied.
    void setText(const QString& text);
    void clear() { setText(QString()); }
    // Text added at the end: lines received at arrivalMs (milliseconds since the epoch), or put
    // back from elsewhere (nullopt), whose lines have no arrival time of their own.
    void append(const QString& text, std::optional<qint64> arrivalMs = std::nullopt);

    // Lines as the view shows them; the last one may still be growing.
    int lineCount() const { return int(lineStarts_.size()); }
    QString line(int number) const;
    // When line `number` arrived; nullopt when it was not appended as a received line.
    std::optional<qint64> arrivalOf(int number) const;

    Kind kind() const { return kind_; }
    void setKind(Kind kind);
    bool saved() const { return saved_; }
    void setSaved(bool saved) { saved_ = saved; }
    // The archived item the workspace shows as it was archived; 0 once its text is anything else.
    qint64 archiveItem() const { return archiveItem_; }
    void setArchiveItem(qint64 item) { archiveItem_ = item; }

    // What Clear keeps for Undo Clear.
    const QString& undoText() const { return undoText_; }
    const QString& undoHeader() const { return undoHeader_; }
    void keepForUndo(const QString& text, const QString& header);

signals:
    // arrivalMs: when its lines were received, kUnknown for lines put back from elsewhere.
    void appended(const QString& text, qint64 arrivalMs);
    void reset();
    void kindChanged(WorkspaceModel::Kind kind);

private:
    // Notes the line starts in text_ from position `from` on.
    void scanLines(qsizetype from);

    struct Arrival {
        int line;
        qint64 msecs; // kUnknown for lines that were not received
    };

    QString text_;
    std::vector<qsizetype> lineStarts_{0};
    std::vector<Arrival> arrivals_;
    Kind kind_ = Kind::None;
    bool saved_ = false;
    qint64 archiveItem_ = 0;
    QString undoText_;
    QString undoHeader_;
};
