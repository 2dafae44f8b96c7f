/*
 * Recognises the meter's confirmation replies by prefix or by word, runs the power-off sequence
 * and formats the battery voltage line. The reply tests only read text. powerOff checks
 * exchange.failed() before each step, so a link failure stops the sequence there and is returned
 * as false.
 */
#include "core/instrument/MeterControl.h"

#include "core/link/CommandExchange.h"
#include "core/readings/ReplyWords.h"

#include <QThread>

namespace MeterControl {

bool isUsable(const QString& reply) {
    return !reply.isEmpty() && !replywords::hasAny(reply, {"BUSY", "EXIT", "ERROR"});
}

bool stirrerStarted(const QString& reply) {
    return reply.startsWith(u"SON");
}
bool batteryTooLow(const QString& reply) {
    return reply.startsWith(u"BLOW");
}
bool stirrerStopped(const QString& reply) {
    return reply.startsWith(u"SOFF");
}
bool loggingStarted(const QString& reply) {
    return replywords::has(reply, "LOG START");
}
bool loggingStopped(const QString& reply) {
    return replywords::has(reply, "LOG STOP");
}
bool poweredOff(const QString& reply) {
    return reply.startsWith(u"SSD");
}
// ERASED counts only when the reply also holds none of the busy, exit or error words.
bool logErased(const QString& reply) {
    return isUsable(reply) && reply.startsWith(u"ERASED");
}

bool powerOff(CommandExchange& exchange) {
    // Wake the meter; its status reply is drained rather than awaited.
    exchange.WriteCommand(CommandExchange::wakeUpCommand());
    if (!exchange.failed())
        exchange.FlushInput();
    if (!exchange.failed()) {
        // The second flush drains what a slow meter sends after the first one.
        QThread::msleep(500);
        exchange.FlushInput();
    }
    if (!exchange.failed())
        exchange.WriteCommand(QStringLiteral("?K\r"));
    if (!exchange.failed())
        exchange.SendCommand();
    return !exchange.failed();
}

QString voltageLine(const QString& reply) {
    // Only spaces are trimmed, not tabs or line ends: " 3.1 " gives first 1 and last 4, so the
    // line ends in "3.1".
    qsizetype first = 0;
    qsizetype last = reply.size();
    while (first < last && reply[first] == u' ')
        ++first;
    while (last > first && reply[last - 1] == u' ')
        --last;
    return QStringLiteral("Meter Battery Voltage = ") + reply.mid(first, last - first);
}

} // namespace MeterControl
