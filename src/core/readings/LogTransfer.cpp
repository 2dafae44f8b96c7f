/*
 * Runs one log download over a CommandExchange and collects its records as text. run() picks the
 * protocol by the layout's qr32 flag and hands back how the transfer ended together with the text
 * gathered so far, so a stopped or failed transfer still returns the records already in. Both
 * protocols open with sendRequest and then take each record through readRecord, which reports
 * progress first and turns a failed link or an unusable reply into the transfer's end.
 */
#include "core/readings/LogTransfer.h"

#include "core/link/CommandExchange.h"
#include "core/readings/LogLineFormat.h"
#include "core/readings/ReplyWords.h"

LogTransfer::LogTransfer(CommandExchange& exchange, const LineLayout& layout, qint32 numLogged,
                         Listener& listener)
    : exchange_(exchange), layout_(layout), numLogged_(numLogged), listener_(listener) {}

LogTransfer::Result LogTransfer::run() {
    // Cleared first so a second run does not append to an earlier run's records.
    text_.clear();
    const End end = layout_.qr32 ? qr32Protocol() : generalProtocol();
    return {end, std::move(text_)};
}

bool LogTransfer::sendRequest(const QString& command) {
    exchange_.FlushInput();
    // Flushing can itself fail the link; the request is then never written.
    if (exchange_.failed())
        return false;
    exchange_.WriteCommand(command);
    return !exchange_.failed();
}

std::optional<LogTransfer::End> LogTransfer::readRecord(long long progressCount) {
    listener_.progress(progressCount);
    exchange_.SendCommand();
    if (exchange_.failed())
        return End::LinkFailed;
    if (replywords::unusable(exchange_.reply()))
        return End::ReplyFailed;
    return std::nullopt;
}

LogTransfer::End LogTransfer::generalProtocol() {
    if (!sendRequest(QStringLiteral("?L\r")))
        return End::LinkFailed;
    for (long long count = 0;; ++count) {
        // The general protocol reports 0 before the first record: the count of records already in.
        if (const auto failed = readRecord(count))
            return *failed;
        const QString& record = exchange_.reply();
        const bool last = replywords::has(record, "ENDS");
        const auto line = last ? std::nullopt : LogLineFormat::reformat(record, layout_);
        // Every record is acknowledged, the "ENDS" line too.
        exchange_.SerialWrite(QStringLiteral("A"));
        if (exchange_.failed())
            return End::LinkFailed;
        if (last)
            return End::Complete;
        // A record that cannot be laid out is still acknowledged before the transfer ends, so the
        // meter is not left waiting.
        if (!line)
            return End::LinkFailed;
        text_ += *line;
        text_ += QLatin1Char('\n');
        // Stop is checked only after the record is stored and acknowledged.
        if (listener_.stopRequested())
            return End::Stopped;
    }
}

LogTransfer::End LogTransfer::qr32Protocol() {
    if (!sendRequest(QStringLiteral("?R\r")))
        return End::LinkFailed;
    // Exactly numLogged records, no acknowledgement and no end marker.
    for (long long i = 1; i <= numLogged_; ++i) {
        if (const auto failed = readRecord(i))
            return *failed;
        const auto line = LogLineFormat::qr32Record(exchange_.reply());
        if (!line)
            return End::LinkFailed;
        text_ += *line;
    }
    return End::Complete;
}
