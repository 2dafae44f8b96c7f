/*
 * Runs one command and reply with the meter over a SerialLine. ExchangeCommand drains stray input
 * with FlushInput, writes the command with a CR, and SendCommand reads the reply, writing the
 * command again for as long as the reply counts as busy within a time window. ReadReply gathers
 * bytes up to a CR or the length cap and gives up after readTimeoutSec_ of silence. A busy meter
 * or no answer raises a Retry/Cancel prompt: Retry goes back into SendCommand, and Cancel closes
 * the line and tells LinkHost. An exception from the line sets failed_, which each step checks
 * after every call until clearFailure.
 */
#include "core/link/CommandExchange.h"

#include "core/Prompts.h"
#include "core/link/SerialLine.h"
#include "core/settings/Clock.h"

#include <cmath>

namespace {
const QString kCR = QStringLiteral("\r");
// A reply that counts as busy, or that says OK, is rewritten to this text, which isBusyReply
// recognises.
const QString kBusyReply = QStringLiteral("BUSY\r");

bool containsWord(const QString& text, const char* word) {
    return text.contains(QLatin1String(word), Qt::CaseInsensitive);
}
} // namespace

CommandExchange::CommandExchange(SerialLine& line, Clock& clock, Prompts& prompts, LinkHost& host)
    : line_(line), clock_(clock), prompts_(prompts), host_(host) {}

QString CommandExchange::wakeUpCommand() {
    // 24 repeats give 48 characters ahead of "?S" and its CR.
    return QStringLiteral("{@").repeated(24) + QStringLiteral("?S\r");
}

bool CommandExchange::isBusyReply(const QString& reply) {
    // An empty reply (a timeout) counts as busy, as does any reply holding "BUSY" or "OK" followed
    // by CR, in any case.
    return reply.isEmpty() || containsWord(reply, "BUSY") || containsWord(reply, "OK\r");
}

void CommandExchange::clearFailure() {
    failed_ = false;
    flushing_ = false;
}

void CommandExchange::SerialWrite(const QString& text) {
    try {
        line_.write(text.toLatin1());
    } catch (const std::exception&) {
        // The exception stops here; callers see it only through failed().
        failed_ = true;
    }
}

void CommandExchange::WriteCommand(const QString& text) {
    command_ = text;
    SerialWrite(command_);
}

void CommandExchange::ReadReply() {
    try {
        reply_.clear();
        // Silence is measured from the last byte received, not from the start of the read.
        double lastActivity = clock_.nowSeconds();
        for (;;) {
            int c = line_.readByte();
            // During a drain a failed read becomes byte 5, so the reply is not empty and the drain
            // goes on to another round.
            if (flushing_ && c < 0)
                c = 5; // a failing read keeps the drain going
            if (c > 0) {
                reply_.append(QChar(static_cast<char16_t>(c)));
                lastActivity = clock_.nowSeconds();
                if (c == 13)
                    break;
                // A meter that never ends its line must not hold the program: a reply this long
                // is cut here and the rest is read as the next line.
                if (reply_.size() >= kMaxReplyLength)
                    break;
                continue;
            }
            // Example: timeout 1.5 s with the last byte 1.2 s ago leaves 0.3 s, a 300 ms wait;
            // once time is up the wait is 0 ms and the loop ends only when no byte is waiting.
            const double remaining = lastActivity + readTimeoutSec_ - clock_.nowSeconds();
            // Bytes that are already there count even when the time is up.
            const int waitMs = remaining > 0 ? static_cast<int>(std::ceil(remaining * 1000.0)) : 0;
            if (!line_.waitForByte(waitMs) && remaining <= 0)
                break;
        }
        // A bare CR or LF line counts as busy, so SendCommand writes the command again.
        if (reply_ == kCR || reply_ == QStringLiteral("\n"))
            reply_ = kBusyReply;
    } catch (const std::exception&) {
        failed_ = true;
    }
}

CommandExchange::Drain CommandExchange::FlushInput() {
    // Seeded non-empty so the loop runs at least one round; each round writes LF, reads with a
    // 0.15 s timeout, and stops on the first round that reads nothing.
    reply_ = QStringLiteral("\n");
    readTimeoutSec_ = 0.15;
    flushing_ = true;
    int count = 0;
    for (;;) {
        if (reply_.isEmpty()) {
            flushing_ = false;
            readTimeoutSec_ = 1.5;
            return Drain::Quiet;
        }
        SerialWrite(QStringLiteral("\n"));
        if (failed_)
            return Drain::Failed;
        ReadReply();
        if (failed_)
            return Drain::Failed;
        // After 41 rounds that each got a reply, the exchange fails with KeptSending.
        if (++count > 40) {
            failed_ = true;
            return Drain::KeptSending;
        }
    }
}

void CommandExchange::SendCommand() {
    condition_ = Condition::None;
    // The command was already written by WriteCommand, so this first read waits up to 2 s for its
    // reply.
    readTimeoutSec_ = 2.0;
    ReadReply();
    if (failed_)
        return;
    // The re-send window is timed from after the first reply.
    commandStartTime_ = clock_.nowSeconds();
    const double window = longWindow_ ? kLongReplyWindowSeconds : kReplyWindowSeconds;
    while (clock_.nowSeconds() <= commandStartTime_ + window && isBusyReply(reply_)) {
        resent_ = true;
        SerialWrite(command_);
        if (failed_)
            return;
        ReadReply();
        if (failed_)
            return;
    }
    if (clock_.nowSeconds() > commandStartTime_ + window) {
        ShowBusyMessage();
        if (failed_)
            return;
    }
    if (reply_.isEmpty()) {
        ShowNoResponseMessage();
        return;
    }
    // ERROR means Rejected for any command except a status query "?S"; progress ends before the
    // prompt.
    if (!command_.contains(QLatin1String("?S")) && containsWord(reply_, "ERROR")) {
        condition_ = Condition::Rejected;
        host_.endProgress();
        prompts_.show(QStringLiteral(" This function is not available with your firmware version."),
                      Prompts::Icon::Critical, Prompts::Buttons::Ok);
    }
    if (containsWord(reply_, "EXIT")) {
        condition_ = Condition::Terminated;
        host_.endProgress();
        prompts_.show(QStringLiteral("User has terminated this process."), Prompts::Icon::Critical,
                      Prompts::Buttons::Ok);
    }
    // OK is returned to the caller as the busy text.
    if (containsWord(reply_, "OK\r"))
        reply_ = kBusyReply;
}

void CommandExchange::ShowBusyMessage() {
    const auto answer = prompts_.show(
        QStringLiteral(
            "Instrument  is  busy  with  other  processes.\r\n\r\nPlease  ensure  meter  is  "
            "operating  in  normal  display  mode  before  selecting  'Retry'."),
        Prompts::Icon::Exclamation, Prompts::Buttons::RetryCancel);
    // Input that came while the prompt was open is drained before Retry writes again or Cancel
    // resets.
    FlushInput();
    if (answer == Prompts::Answer::Retry) {
        SerialWrite(command_);
        resent_ = true;
        // Retry repeats the whole read and re-send cycle, which can prompt again.
        SendCommand();
    } else {
        reply_ = kBusyReply;
        ResetLink();
    }
}

void CommandExchange::ShowNoResponseMessage() {
    const auto answer = prompts_.show(QStringLiteral("No response from meter !"),
                                      Prompts::Icon::Exclamation, Prompts::Buttons::RetryCancel);
    if (answer == Prompts::Answer::Retry) {
        FlushInput();
        SerialWrite(command_);
        resent_ = true;
        SendCommand();
    } else {
        ResetLink();
    }
}

bool CommandExchange::ExchangeCommand(const QString& command) {
    FlushInput();
    WriteCommand(command + kCR);
    SendCommand();
    // Rejected and Terminated do not fail the exchange; callers read them through condition().
    return !failed_;
}

void CommandExchange::ResetLink() {
    try {
        line_.close();
    } catch (const std::exception&) {
        // Closing a port that has gone is as good as closing it.
    }
    host_.linkReset();
}
