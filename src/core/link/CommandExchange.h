#pragma once

#include <QString>

class Clock;
class Prompts;
class SerialLine;

// What the exchange tells the program around it.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // A message about the exchange is about to be shown: end any progress display first.
    virtual void endProgress() = 0;
    // The link was reset (port closed) after a prompt was cancelled.
    virtual void linkReset() = 0;
};

// The command/reply exchange with the meter: drain, write, wait for one CR-ended reply line,
// re-send while the meter is busy, and the prompts the exchange raises. Every wait blocks in the
// operating system through SerialLine::waitForByte. The exchange keeps its own state (the
// command, the last reply, whether it failed); callers read it through the accessors.
class CommandExchange {
public:
    CommandExchange(SerialLine& line, Clock& clock, Prompts& prompts, LinkHost& host);

    // Longest reply line kept; a meter that never ends its line cannot grow it further.
    static constexpr int kMaxReplyLength = 4096;
    static QString wakeUpCommand(); // 24 x "{@", then "?S" and CR
    // How long a busy meter is re-sent to: a meter just woken up or shutting down is slow.
    static constexpr double kReplyWindowSeconds = 2.0;
    static constexpr double kLongReplyWindowSeconds = 12.0;

    // How a drain ended. A meter that never went quiet and a failed link both fail the
    // exchange; a caller that can live with a meter still sending tells them apart here.
    enum class Drain { Quiet, KeptSending, Failed };
    // What the meter itself said about the last command, beyond its reply.
    enum class Condition { None, Rejected, Terminated };

    Drain FlushInput();
    void SendCommand();
    void ReadReply();
    // Closes the port, then tells the host.
    void ResetLink();

    // FlushInput; command = text + CR; write it; SendCommand. False when the exchange failed.
    bool ExchangeCommand(const QString& command);
    // Writes text (Latin-1) to the line; a failure fails the exchange.
    void SerialWrite(const QString& text);
    // Makes text the command that SendCommand re-sends, and writes it.
    void WriteCommand(const QString& text);

    const QString& reply() const { return reply_; }
    bool failed() const { return failed_; }
    void fail() { failed_ = true; }
    // Starts afresh after a failure has been reported.
    void clearFailure();
    // Whether the last command had to be written more than once.
    bool resent() const { return resent_; }
    void clearResent() { resent_ = false; }
    Condition condition() const { return condition_; }
    void setReadTimeout(double seconds) { readTimeoutSec_ = seconds; }
    void setLongReplyWindow(bool on) { longWindow_ = on; }

private:
    void ShowBusyMessage();
    void ShowNoResponseMessage();
    static bool isBusyReply(const QString& reply);

    SerialLine& line_;
    Clock& clock_;
    Prompts& prompts_;
    LinkHost& host_;

    QString command_;
    QString reply_; // one reply line, Latin-1 characters, ended by its CR
    double readTimeoutSec_ = 0;
    double commandStartTime_ = 0;
    bool failed_ = false;
    bool flushing_ = false;
    bool resent_ = false;
    bool longWindow_ = false;
    Condition condition_ = Condition::None;
};
