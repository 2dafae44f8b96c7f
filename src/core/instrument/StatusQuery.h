#pragma once

#include "core/instrument/StatusReply.h"

#include <optional>

class CommandExchange;
struct MeterIdentity;

// The meter's side of detection and of the status query, for every front end.
namespace StatusQuery {

// One detection poll: the wake-up command, then whatever comes back within the short poll
// time-out. True when anything came back (it is the exchange's reply); a failed link fails the
// exchange instead.
bool poll(CommandExchange& exchange);

struct Answer {
    StatusReply reply;
    // The reply the status was read from ("?S", or "?W" where the meter needs it).
    QString replyText;
};
// "?S", and "?W" for a meter whose reply leaves version and serial number to it. nullopt when
// the link failed.
std::optional<Answer> query(CommandExchange& exchange, const QString& currentModelCode);
// A status reply already received, with "?W" where the meter leaves version and serial number
// to it. nullopt when that link failed.
std::optional<Answer> interpret(CommandExchange& exchange, const QString& statusReply,
                                const QString& currentModelCode);

// "?H" and "?P" of a percent-format meter: the column header (as the log table and its saved
// file show it) and the Log# column that real-time lines number. A link failure leaves the
// identity alone, an unusable reply forgets header and positions. A header without "Log" or
// positions with too few fields leave the previous column alone, and real-time lines then keep
// the meter's own log number. False when the link failed.
bool headerAndPositions(CommandExchange& exchange, MeterIdentity& identity);

} // namespace StatusQuery
