#include "collect/Journal.h"

#include <cstdio>
#include <mutex>

void Journal::say(Priority priority, const QString& text) {
    static std::mutex mutex;
    // One event, one line: what a meter or a server said may hold line ends of its own.
    QString line = text.trimmed();
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    const QByteArray bytes = QStringLiteral("<%1>%2\n").arg(int(priority)).arg(line).toUtf8();
    const std::lock_guard<std::mutex> lock(mutex);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}
