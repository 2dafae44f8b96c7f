/*
 * Drives the meter's detection and status commands over a CommandExchange. It sends a wake-up poll
 * with a short time-out and the "?S" status query, followed by "?W" when the parsed reply asks for
 * it. "?H" and "?P" fill a MeterIdentity's header, positions and log column. Each step returns at
 * once when the exchange fails, so no later command goes out after a link failure.
 */
#include "core/instrument/StatusQuery.h"

#include "core/link/CommandExchange.h"
#include "core/readings/HeaderPosition.h"
#include "core/readings/ReplyWords.h"
#include "core/session/MeterIdentity.h"

namespace StatusQuery {

bool poll(CommandExchange& exchange) {
    // The read time-out is set here and not restored before returning.
    exchange.setReadTimeout(0.1);
    exchange.WriteCommand(CommandExchange::wakeUpCommand());
    if (!exchange.failed())
        exchange.ReadReply();
    return !exchange.failed() && !exchange.reply().isEmpty();
}

std::optional<Answer> query(CommandExchange& exchange, const QString& currentModelCode) {
    if (!exchange.ExchangeCommand(QStringLiteral("?S")))
        return std::nullopt;
    return interpret(exchange, exchange.reply(), currentModelCode);
}

std::optional<Answer> interpret(CommandExchange& exchange, const QString& statusReply,
                                const QString& currentModelCode) {
    Answer answer{parseStatusReply(statusReply, currentModelCode), statusReply};
    if (answer.reply.needsVersionQuery) {
        if (!exchange.ExchangeCommand(QStringLiteral("?W")))
            return std::nullopt;
        // replyText then holds the "?W" reply, not the "?S" one it was parsed from.
        answer.replyText = exchange.reply();
        parseVersionReply(answer.replyText, answer.reply);
    }
    return answer;
}

bool headerAndPositions(CommandExchange& exchange, MeterIdentity& id) {
    // Returns true because an unusable reply is not a link failure: the caller sees success with
    // an empty header.
    auto forgetHeader = [&] {
        id.headerText.clear();
        id.positionText.clear();
        id.logColumnKnown = false;
        return true;
    };
    if (!exchange.ExchangeCommand(QStringLiteral("?H")))
        return false;
    if (replywords::unusable(exchange.reply()))
        return forgetHeader();
    id.headerText = HeaderPosition::headerFor(exchange.reply(), id.hasLog);
    if (!exchange.ExchangeCommand(QStringLiteral("?P")))
        return false;
    if (replywords::unusable(exchange.reply()))
        return forgetHeader();
    id.positionText = exchange.reply();
    // Without a log, the width resets to 4 and the start keeps its previous value.
    if (!id.hasLog) {
        id.logColumnWidth = 4;
        id.logColumnKnown = false;
        return true;
    }
    const HeaderPosition::LogColumn column =
        HeaderPosition::findLogColumn(id.headerText, id.positionText);
    // When the column is not found, start and width keep their earlier values.
    id.logColumnKnown = column.found;
    if (column.found) {
        id.logColumnStart = column.start;
        id.logColumnWidth = column.width;
    }
    return true;
}

} // namespace StatusQuery
