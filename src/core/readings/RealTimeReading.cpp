/*
 * Drains the input, sends one "?D" and sorts the reply in order: a failed link, an "ERROR" reply,
 * a usable reply at the first try, a non-busy reply that needed a resend (a restart), and anything
 * else as a lost meter.
 */
#include "core/readings/RealTimeReading.h"

#include "core/link/CommandExchange.h"
#include "core/readings/ReplyWords.h"

RealTimeReading::Result RealTimeReading::request(CommandExchange& exchange) {
    exchange.FlushInput();
    if (!exchange.failed()) {
        exchange.WriteCommand(QStringLiteral("?D\r"));
        exchange.clearResent();
        if (!exchange.failed())
            exchange.SendCommand();
    }
    if (exchange.failed())
        return {Outcome::LinkFailed, QString()};
    const QString& reply = exchange.reply();
    if (replywords::has(reply, "ERROR"))
        return {Outcome::MeterError, reply};
    if (!replywords::unusable(reply) && !exchange.resent())
        return {Outcome::Reading, reply};
    // A resent reply that is not busy means a restart, and the flag is cleared so it cannot mark
    // the next request.
    if (!replywords::has(reply, "BUSY") && exchange.resent()) {
        exchange.clearResent();
        return {Outcome::Restart, reply};
    }
    return {Outcome::MeterLost, reply};
}
