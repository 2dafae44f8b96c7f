/*
 * Holds the command-line tool's meter link and its plumbing: a flag set by Ctrl+C and SIGTERM, a
 * printer that puts each message on one line of standard error, and CliLink. CliLink owns the
 * state, trace, serial line, clock and meter session. The calls go in order: open, then detect,
 * then queryStatus. Each failing path complains before it returns an exit code, and lastError_
 * keeps the error that failure() maps to one later.
 */
#include "cli/CliLink.h"

#include "core/instrument/StatusQuery.h"
#include "core/link/PortNames.h"
#include "core/link/PortProbe.h"

#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {
// The handler only sets this volatile sig_atomic_t; the code polls it through interrupted()
// between lines.
volatile std::sig_atomic_t interruptSeen = 0;
void onInterrupt(int) {
    interruptSeen = 1;
}
} // namespace

void catchInterrupts() {
    // Replacing the default handlers means Ctrl+C no longer ends the process at once, so runs must
    // check interrupted() themselves.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool interrupted() {
    return interruptSeen != 0;
}

void complain(const QString& text) {
    // One line, the message's own spacing kept.
    QString line = text.trimmed();
    // Replacing "\r\n" first turns a CR LF line end into one space rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "))
        .replace(u'\r', u' ')
        .replace(u'\n', u' ');
    std::fprintf(stderr, "telvio-cli: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The session is built from references to line_ and clock_. The header declares both before
// session_, so they exist by the time it is constructed.
CliLink::CliLink() : session_(line_, clock_, *this) {
    line_.setTrace(&trace_);
    QObject::connect(&trace_, &CommTrace::failed, [](const QString& reason) {
        complain(
            QStringLiteral("the trace could not be written (%1); going on without it").arg(reason));
    });
}

CliLink::~CliLink() {
    line_.setTrace(nullptr);
}

bool CliLink::startTrace(const QString& path) {
    if (trace_.start(path))
        return true;
    complain(QStringLiteral("cannot write the trace %1: %2").arg(path, trace_.errorString()));
    return false;
}

Prompts::Answer CliLink::show(const QString& text, Icon, Buttons buttons, bool) {
    complain(text);
    // Nobody can answer, so the message is printed and the giving-up answer among the offered
    // buttons is returned.
    return declined(buttons);
}

int CliLink::open() {
    if (session_.open(state_.portDevicePath, state_.baudRate) == 0)
        return ExitCode::kDone;
    const QString device = PortNames::devicePathOf(state_.portDevicePath);
    // A missing device file is reported as Missing. Otherwise the line's last open error is
    // classified against that device.
    const auto outcome = QFileInfo::exists(device)
                             ? PortProbe::outcomeOfFailedOpen(line_.lastOpenError(), device)
                             : PortProbe::Outcome::Missing;
    if (outcome == PortProbe::Outcome::Missing)
        complain(QStringLiteral("serial port %1 does not exist").arg(state_.portName));
    else if (outcome == PortProbe::Outcome::NotPermitted)
        complain(QStringLiteral("serial port %1 is not permitted to this user; add your user to "
                                "the dialout group, then log in again")
                     .arg(state_.portName));
    else if (outcome == PortProbe::Outcome::InUse)
        complain(QStringLiteral("serial port %1 is in use").arg(state_.portName));
    else
        complain(QStringLiteral("serial port %1 cannot be opened at %2 baud")
                     .arg(state_.portName)
                     .arg(state_.baudRate));
    return ExitCode::kPort;
}

int CliLink::failure(MeterSession::Error error) {
    switch (error) {
    case MeterSession::Error::MeterRejected:
    case MeterSession::Error::MeterTerminated:
        return ExitCode::kMeterError;
    case MeterSession::Error::None:
    case MeterSession::Error::LinkFailed:
    case MeterSession::Error::MeterBusy:
        break;
    }
    return ExitCode::kLinkFailed;
}

std::optional<MeterIdentity> CliLink::queryStatus() {
    const MeterSession::StatusResult status = session_.queryStatus(true);
    // A missing reply counts as a link failure even when the session reported no error.
    if (status.error == MeterSession::Error::LinkFailed || !status.reply) {
        lastError_ = MeterSession::Error::LinkFailed;
        complain(
            QStringLiteral("the link to %1 failed during the status query").arg(state_.portName));
        return std::nullopt;
    }
    const StatusReply::Format format = status.reply->format;
    if (format == StatusReply::Format::Unusable || format == StatusReply::Format::Error) {
        // The meter's own "ERROR" to the status query is an error of the meter.
        lastError_ = format == StatusReply::Format::Error ? MeterSession::Error::MeterRejected
                                                          : MeterSession::Error::MeterBusy;
        complain(QStringLiteral("the meter answered the status query with \"%1\"")
                     .arg(status.replyText.trimmed()));
        return std::nullopt;
    }
    return status.identity;
}

int CliLink::detect(double waitSeconds) {
    const double end = clock_.nowSeconds() + waitSeconds;
    for (;;) {
        const double started = clock_.nowSeconds();
        if (session_.poll())
            return ExitCode::kDone;
        if (session_.exchange().failed()) {
            complain(QStringLiteral("the link to %1 failed").arg(state_.portName));
            return ExitCode::kLinkFailed;
        }
        // The deadline is checked only after a poll, so even a wait of 0 s polls once.
        if (clock_.nowSeconds() >= end) {
            complain(QStringLiteral("no meter answered on %1 within %2 s")
                         .arg(state_.portName)
                         .arg(waitSeconds));
            return ExitCode::kNoMeter;
        }
        // For example, if a poll took 0.2 s and 3 s remain, the sleep is 0.4 s; if only 0.3 s
        // remain, the sleep is 0.3 s. This keeps polls 0.6 s apart without sleeping past the
        // deadline.
        const double rest = qMin(0.6 - (clock_.nowSeconds() - started), end - clock_.nowSeconds());
        if (rest > 0)
            QThread::msleep(static_cast<unsigned long>(rest * 1000));
    }
}
