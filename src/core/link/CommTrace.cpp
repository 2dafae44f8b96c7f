#include "core/link/CommTrace.h"

#include <QDateTime>
#include <QDir>

namespace {
// A burst that never pauses (a meter printing without end) still gives lines of a bounded size.
constexpr qsizetype kMaxBurst = 1024;
} // namespace

CommTrace::CommTrace(QObject* parent) : QObject(parent) {
    // Ends a received burst once the line has been quiet; an exchange holds its thread, so
    // most bursts end earlier, at the next byte sent or at a byte after a pause.
    pauses_.setInterval(kPauseMs * 2);
    connect(&pauses_, &QTimer::timeout, this, [this] {
        if (direction_ == Direction::Received && nowMs() - lastByteMs_ >= kPauseMs)
            endBurst();
    });
}

CommTrace::~CommTrace() {
    stop();
}

bool CommTrace::start(const QString& path) {
    stop();
    error_.clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        error_ = file_.errorString();
        return false;
    }
    clock_.start();
    wallAtStart_ = QDateTime::currentMSecsSinceEpoch();
    pauses_.start();
    return true;
}

void CommTrace::stop() {
    if (!isOn())
        return;
    endBurst();
    pauses_.stop();
    file_.close();
}

void CommTrace::sent(const QByteArray& bytes) {
    if (!isOn())
        return;
    endBurst();
    writeLine("TX", readable(bytes), nowMs());
}

void CommTrace::received(char byte) {
    if (!isOn())
        return;
    const qint64 now = nowMs();
    if (direction_ != Direction::Received || now - lastByteMs_ >= kPauseMs ||
        burst_.size() >= kMaxBurst) {
        endBurst();
        direction_ = Direction::Received;
        burstStartMs_ = now;
    }
    burst_.append(byte);
    lastByteMs_ = now;
}

void CommTrace::note(const QString& text) {
    if (!isOn())
        return;
    endBurst();
    writeLine("--", text.toUtf8(), nowMs());
}

void CommTrace::endBurst() {
    if (direction_ == Direction::Received && !burst_.isEmpty())
        writeLine("RX", readable(burst_), burstStartMs_);
    burst_.clear();
    direction_ = Direction::None;
}

void CommTrace::writeLine(const QByteArray& kind, const QByteArray& text, qint64 atMs) {
    const QByteArray line = QDateTime::fromMSecsSinceEpoch(atMs)
                                .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
                                .toLatin1() +
                            ' ' + kind + ' ' + text + '\n';
    // Handed to the system at once (no sync), so a trace outlives a crash of the program.
    if (file_.write(line) == line.size() && file_.flush())
        return;
    const QString reason = file_.errorString();
    burst_.clear();
    direction_ = Direction::None;
    pauses_.stop();
    file_.close();
    error_ = reason;
    emit failed(reason);
}

QByteArray CommTrace::readable(const QByteArray& bytes) {
    QByteArray text;
    text.reserve(bytes.size() + 8);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\r')
            text += "<CR>";
        else if (c == '\n')
            text += "<LF>";
        else if (c < 32 || c >= 127 || c == '<')
            text += "<0x" + QByteArray::number(c, 16).rightJustified(2, '0') + '>';
        else
            text += ch;
    }
    return text;
}

QString CommTrace::newFileName(const QString& folder) {
    return QDir(folder).filePath(
        QStringLiteral("trace-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"))));
}
