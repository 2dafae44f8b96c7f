#pragma once

#include "core/Prompts.h"
#include "core/link/CommTrace.h"
#include "core/link/QtSerialLine.h"
#include "core/session/MeterSession.h"
#include "core/settings/AppState.h"
#include "core/settings/SystemClock.h"

#include <QStringList>

// Exit codes of telvio-cli.
namespace ExitCode {
inline constexpr int kDone = 0;
inline constexpr int kUsage = 2;
inline constexpr int kNoMeter = 3;
inline constexpr int kPort = 4;
inline constexpr int kLinkFailed = 5;
inline constexpr int kMeterError = 6;
inline constexpr int kArchiveBroken = 7;
} // namespace ExitCode

// The meter link of the command-line tool: a meter session on the real serial line, with no
// person to ask. Every question is answered as giving up (Cancel, No); every message goes to
// standard error as one line. The session's operations run on the tool's one thread.
class CliLink : private Prompts {
public:
    CliLink();
    ~CliLink();

    AppState& state() { return state_; }
    MeterSession& session() { return session_; }
    SerialLine& line() { return line_; }
    Prompts& prompts() { return *this; }

    // Every byte sent and received from now on goes to that file. False after saying why not.
    bool startTrace(const QString& path);
    // Opens the state's port at its speed. 0, or ExitCode::kPort after saying why.
    int open();
    // Wake-up polls every 0.6 s until the meter answers, for at most waitSeconds. 0, or the exit
    // code after saying why.
    int detect(double waitSeconds);
    // The status query after detection; the session then knows the meter. nullopt after saying
    // why; failure() then gives the exit code.
    std::optional<MeterIdentity> queryStatus();
    // The exit code for a failed operation.
    static int failure(MeterSession::Error error);
    int failure() const { return failure(lastError_); }
    void noteError(MeterSession::Error error) { lastError_ = error; }

private:
    Answer show(const QString& text, Icon icon, Buttons buttons, bool systemModal) override;

    AppState state_;
    CommTrace trace_;
    QtSerialLine line_;
    SystemClock clock_;
    MeterSession session_;
    MeterSession::Error lastError_ = MeterSession::Error::LinkFailed;
};

// One line on standard error, prefixed with the program's name.
void complain(const QString& text);
// Ctrl+C and SIGTERM are noted from then on, so a run can end between lines as Stop ends it.
void catchInterrupts();
bool interrupted();
