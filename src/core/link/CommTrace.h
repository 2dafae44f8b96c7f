#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

// A record of every byte sent to and received from the meter, for support: one text line per
// burst (bytes in one direction without a pause), with the time to the millisecond and the
// direction, control characters shown readably. Bytes are gathered in memory and a line is
// written when its burst ends, so an exchange is never held up by the disk. A failed write ends
// the trace; the meter work goes on.
class CommTrace : public QObject {
    Q_OBJECT
public:
    // A received burst ends after this pause.
    static constexpr int kPauseMs = 50;

    explicit CommTrace(QObject* parent = nullptr);
    ~CommTrace() override;

    // Starts a new trace in that file (replaced). False when it cannot be opened; errorString()
    // says why. A later failed write ends the trace with failed().
    bool start(const QString& path);
    void stop();
    bool isOn() const { return file_.isOpen(); }
    QString fileName() const { return file_.fileName(); }
    QString errorString() const { return error_; }

    void sent(const QByteArray& bytes);
    void received(char byte);
    // An event of the line (opened, closed, failed) on a line of its own.
    void note(const QString& text);

    // "?S\r" -> "?S<CR>"; "<" and bytes outside printable ASCII as "<0x3c>", so a trace reads
    // back unambiguously.
    static QByteArray readable(const QByteArray& bytes);
    // "trace-<date>-<time>.txt" in that folder.
    static QString newFileName(const QString& folder);

signals:
    // Emitted once when writing failed; the trace is off by then.
    void failed(const QString& reason);

private:
    enum class Direction : char { None, Sent, Received };
    void endBurst();
    void writeLine(const QByteArray& kind, const QByteArray& text, qint64 atMs);
    qint64 nowMs() const { return wallAtStart_ + clock_.elapsed(); }

    QFile file_;
    QString error_;
    QElapsedTimer clock_;
    qint64 wallAtStart_ = 0;
    QTimer pauses_{this}; // a child, so it moves with the trace to another thread
    Direction direction_ = Direction::None;
    QByteArray burst_;
    qint64 burstStartMs_ = 0;
    qint64 lastByteMs_ = 0;
};
