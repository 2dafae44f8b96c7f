/*
 * Sends "?G" or "?M" and gathers the meter's block one reply at a time: each reply is acknowledged
 * with LF and, unless it begins "END", is added to the text without its CR. An END line, a failed
 * link, an unusable reply or the line cap ends it.
 */
#include "core/readings/RecordTransfer.h"

#include "core/link/CommandExchange.h"
#include "core/readings/ReplyWords.h"

RecordTransfer::Result RecordTransfer::run(CommandExchange& exchange, Kind kind) {
    Result result;
    int lines = 0;
    exchange.FlushInput();
    if (!exchange.failed())
        exchange.WriteCommand(kind == Kind::Glp ? QStringLiteral("?G\r") : QStringLiteral("?M\r"));
    // The block ends with a line beginning "END" (exactly, in capitals), "ENDS" included.
    while (!exchange.failed() && exchange.reply().left(3) != QLatin1String("END")) {
        exchange.SendCommand();
        if (exchange.failed())
            break;
        const QString reply = exchange.reply();
        if (replywords::unusable(reply)) {
            result.end = End::ReplyFailed;
            return result;
        }
        // Every line, the END line included, is acknowledged before the loop checks for "END".
        exchange.SerialWrite(QStringLiteral("\n"));
        if (reply.left(3) != QLatin1String("END")) {
            QString line = reply;
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
            if (kind == Kind::MaxMin)
                result.text += QLatin1Char(' ');
            result.text += line;
            result.text += QLatin1Char('\n');
            // Reaching kMaxLines marks the exchange failed, so the loop stops and the result ends
            // as LinkFailed with the lines gathered so far.
            if (++lines >= kMaxLines)
                exchange.fail();
        }
    }
    if (exchange.failed())
        result.end = End::LinkFailed;
    return result;
}
