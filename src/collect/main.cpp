// telvio-collect: every meter of a bench, unattended, in one process.
#include "collect/CollectConfig.h"
#include "collect/Collector.h"
#include "collect/Journal.h"
#include "core/settings/Version.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <mosquitto.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Passed to Collector::stop() on every SIGTERM or SIGINT.
constexpr int kStopMs = 1800; // SIGTERM ends everything within 2 s

const char* const kUsage = R"(Usage: telvio-collect CONFIG
       telvio-collect --check CONFIG

Collects every meter of CONFIG (an INI file, one section per meter) unattended: timed readings
or what the meter prints, a daily log download, everything archived, each reading published over
MQTT when a broker is configured. Runs until SIGTERM or Ctrl+C. --check reads CONFIG, says what
it would do and opens no port. See telvio-collect(8).
)";

// A socket pair: the signal handler writes to end 1, and the event loop's notifier reads from end
// 0.
int signalPipe[2] = {-1, -1};
// Writes one byte per signal and nothing else, since write() is async-signal-safe and Qt calls are
// not.
void onSignal(int) {
    const char byte = 1;
    // Nothing else is safe here; the event loop does the rest.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// For example "[A] /dev/ttyUSB0 at 9600 baud: a reading every 60 s, listens" (with made-up
// values).
QString describe(const MeterConfig& m) {
    QStringList what;
    if (m.readSeconds > 0)
        what << QStringLiteral("a reading every %1 s").arg(m.readSeconds);
    if (m.listen)
        what << QStringLiteral("listens");
    if (m.logAt)
        what << QStringLiteral("log at %1%2")
                    .arg(m.logAt->toString(QStringLiteral("HH:mm")),
                         m.eraseAfterLog ? QStringLiteral(", erased when archived") : QString());
    return QStringLiteral("[%1] %2 at %3 baud: %4")
        .arg(m.name, m.port)
        .arg(m.baud)
        .arg(what.join(QStringLiteral(", ")));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvio-collect"));
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(telvio::kVersionMajor).arg(telvio::kVersionMinor));
    // Drops the program name, so only the user's arguments are checked.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.contains(QStringLiteral("--version"))) {
        QTextStream(stdout) << "telvio-collect " << QCoreApplication::applicationVersion() << '\n';
        return 0;
    }
    // --check counts wherever it stands and is removed, so only the config path should remain.
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    // Anything other than exactly one non-option argument is a usage error and exits with 2.
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const CollectConfigReader::Result read = CollectConfigReader::read(args.first());
    // In check mode the problems go to stderr for the person at the terminal; otherwise they go to
    // the journal. Either way the exit code is 2.
    if (!read.problems.isEmpty()) {
        for (const CollectConfigReader::Problem& problem : read.problems) {
            const QString text = problem.text(args.first());
            if (check)
                std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
            else
                Journal::error(text);
        }
        return 2;
    }
    const CollectConfig& config = read.config;
    if (check) {
        QTextStream out(stdout);
        out << args.first() << ": " << config.meters.size()
            << (config.meters.size() == 1 ? " meter\n" : " meters\n");
        for (const MeterConfig& m : config.meters)
            out << "  " << describe(m) << '\n';
        // A configured server takes precedence over a file.
        out << "  archive: "
            << (config.archiveServer.isEmpty()
                    ? (config.archiveFile.isEmpty() ? QStringLiteral("the default file")
                                                    : config.archiveFile)
                    : config.archiveServer)
            << '\n';
        if (!config.mqttHost.isEmpty())
            out << "  MQTT: " << config.mqttHost << ':' << config.mqttPort << ", topics "
                << config.topicPrefix << "/<serial>/reading and .../status\n";
        return 0;
    }

    // Made before the handlers are installed, so a signal always has a descriptor to write to.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        Journal::error(QStringLiteral("cannot set up the signal handling"));
        return 1;
    }
    // Initialised before the collector exists and cleaned up only after the block below has
    // destroyed it.
    mosquitto_lib_init();
    int code = 0;
    {
        Collector collector(config);
        QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
            char byte = 0;
            [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
            // Each signal byte is drained and asks the collector to stop again.
            collector.stop(kStopMs);
        });
        QObject::connect(&collector, &Collector::done, &app, [](bool ok) {
            Journal::notice(ok ? QStringLiteral("stopped")
                               : QStringLiteral("stopped; a meter "
                                                "did not end in time"));
            // std::_Exit skips destructors and atexit handlers, so stdio buffers are flushed by
            // hand just before it.
            if (!ok) {
                // A thread still waits for its meter: nothing may be torn down under it.
                std::fflush(nullptr);
                std::_Exit(1);
            }
            QCoreApplication::exit(0);
        });
        // Installed after the notifier is connected and before start(), so no signal arrives
        // before it can be handled.
        std::signal(SIGTERM, onSignal);
        std::signal(SIGINT, onSignal);
        // Ignored so that writing to a closed socket returns an error instead of ending the
        // process.
        std::signal(SIGPIPE, SIG_IGN);
        collector.start();
        code = QCoreApplication::exec();
    }
    mosquitto_lib_cleanup();
    return code;
}
