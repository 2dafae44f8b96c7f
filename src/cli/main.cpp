// telvio-cli: the meter work of Telvio from a terminal, a script or a scheduled job.
#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveDatabase.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/settings/Settings.h"
#include "core/settings/Version.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstring>
#include <memory>

namespace {

// The command summary, exit codes included, given to the parser as its description so that --help
// prints it ahead of the options.
const char* const kAbout =
    R"(Talks to a conductivity, dissolved-solids or pH meter on a serial port.

Commands:
  ports    list the serial ports: path, stable name, adapter
  status   detect the meter and show model, version, serial number, logged readings
           and what it can do
  log      download the logged readings and write the log table as the desktop program
           saves it: plain text, comma-delimited with --csv, an Excel workbook with
           --xlsx -o FILE
  glp      the meter's GLP (calibration) records
  maxmin   the meter's max/min records
  listen   print what the meter prints, a line as each arrives, until Ctrl+C
  read     timed readings, one line each: --interval S (1 to 3600), --count N (default:
           until Ctrl+C); --xlsx -o FILE also writes them into a workbook when the run ends
  report   a PDF report into -o FILE of the log downloaded now, or of the archived item
           --archive-item ID: statistics, chart, every reading, GLP records, the archive's
           audit hash and verification, a sign-off block

  archive meters   the archived meters: model, serial, firmware, first and last seen, items
  archive items    the archived items, newest first (--meter SERIAL: of one meter)
  archive records  a meter's archived records in time order: --meter SERIAL, --from and
                   --to DATE (ISO 8601, local time; a date --to includes that day), --csv
                   or --xlsx -o FILE
  archive audit    the audit trail, oldest first (--meter SERIAL: of one meter)
  archive verify   check the audit trail's hashes; names the first row that does not match
  archive push     copy this computer's archive (or --archive FILE) to the server --to URL;
                   a second push adds only what is new

Port and speed come from --port and --baud, else from the settings the desktop program keeps.
Every command that talks to the meter first wakes it up, for at most --wait seconds.
The archive commands never open a port; they read the desktop program's archive (its file or
its server), or --archive FILE, or --archive-url URL. A server's password comes from ~/.pgpass
or PGPASSFILE, or is asked at the terminal.

Exit codes:
  0  done
  2  bad usage
  3  no meter answered
  4  port or archive missing, in use or not permitted
  5  the link failed during the transfer
  6  the meter reported an error
  7  the archive's audit trail does not verify)";

// Reports the problem with a pointer to --help and returns the bad-usage exit code.
int usage(const QString& text) {
    complain(text + QStringLiteral(" (see telvio-cli --help)"));
    return ExitCode::kUsage;
}

} // namespace

int main(int argc, char* argv[]) {
    // Only the report draws (fonts, a painter on a PDF writer); it never shows a window, so it
    // needs no display.
    bool drawing = false;
    // Every argument is scanned, not only the first positional one, so report is found wherever it
    // stands among the options.
    for (int i = 1; i < argc; ++i)
        drawing = drawing || std::strcmp(argv[i], "report") == 0;
    // A platform the caller already chose is kept; offscreen is only the fallback.
    if (drawing && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Only the report needs QGuiApplication, for fonts and painting; every other command runs on a
    // plain QCoreApplication.
    const std::unique_ptr<QCoreApplication> app =
        drawing ? std::make_unique<QGuiApplication>(argc, argv)
                : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("telvio-cli"));
    // The version is shown as major.minor, both from Version.h.
    QCoreApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(telvio::kVersionMajor).arg(telvio::kVersionMinor));

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kAbout));
    const QCommandLineOption port({"p", "port"}, "Serial port (COM3, ttyUSB0, /dev/...).", "port");
    const QCommandLineOption baud({"b", "baud"}, "Speed the meter is set to.", "baud");
    // The default of 5 goes through the same range check below as a typed value.
    const QCommandLineOption wait("wait", "Seconds to wait for the meter (default 5).", "seconds",
                                  "5");
    const QCommandLineOption json("json", "status: machine-readable output.");
    const QCommandLineOption csv("csv", "log, archive records: comma-delimited output.");
    const QCommandLineOption xlsx("xlsx", "log, read, listen, archive records: an Excel workbook "
                                          "into the file -o names.");
    const QCommandLineOption archiveItem(
        "archive-item", "report: of this archived item (see archive items).", "id");
    const QCommandLineOption convert(
        "convert", "log: conversions, any of mS,ppK,asterisk, or none (default: the settings).",
        "list");
    const QCommandLineOption output({"o", "output"},
                                    "log, glp, maxmin, archive: write to this file.", "file");
    const QCommandLineOption stamps("timestamps",
                                    "listen: local time (ISO 8601) before each line.");
    const QCommandLineOption interval("interval", "read: seconds between readings.", "S");
    // A default of 0 means read runs until interrupted.
    const QCommandLineOption count("count", "read: end after N readings.", "N", "0");
    const QCommandLineOption byId("by-id", "ports: folder of stable port names.", "folder",
                                  "/dev/serial/by-id");
    const QCommandLineOption trace("trace", "Write every byte sent and received to this file.",
                                   "file");
    const QCommandLineOption archive("archive", "The archive file (default: the desktop's).",
                                     "file");
    const QCommandLineOption archiveUrl(
        "archive-url",
        "The archive server: postgresql://user@host:5432/telvio, service=NAME or libpq words "
        "(default: the desktop's setting).",
        "url");
    const QCommandLineOption noArchive("no-archive", "log, glp, maxmin, listen, read: do not "
                                                     "archive what this run gets.");
    const QCommandLineOption meter("meter", "archive items, records, audit: this serial number.",
                                   "serial");
    const QCommandLineOption from("from", "archive records: from this date or time (ISO 8601).",
                                  "date");
    const QCommandLineOption to(
        "to", "archive records: up to this date or time (ISO 8601); archive push: the server.",
        "date|url");
    parser.addOptions({port,    baud,       wait,      json,     csv,   xlsx, archiveItem,
                       convert, output,     stamps,    interval, count, byId, trace,
                       archive, archiveUrl, noArchive, meter,    from,  to});
    parser.addPositionalArgument("command",
                                 "ports, status, log, glp, maxmin, listen, read, report or "
                                 "archive ...");
    parser.addHelpOption();
    parser.addVersionOption();
    // parse() records --help and --version without acting on them, so both are answered below and
    // end the run as done.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet("help")) {
        QTextStream(stdout) << parser.helpText();
        return ExitCode::kDone;
    }
    if (parser.isSet("version")) {
        QTextStream(stdout) << "telvio-cli " << QCoreApplication::applicationVersion() << '\n';
        return ExitCode::kDone;
    }
    const QStringList args = parser.positionalArguments();
    // A workbook is a file: it cannot go to a terminal or a pipe.
    const bool toFile = parser.isSet(output) && parser.value(output) != QLatin1String("-");
    // -o - counts as no file, so --xlsx -o - is refused as well as --xlsx with no -o. These checks
    // run before the command is known, so they hold for archive records too.
    if (parser.isSet(xlsx) && !toFile)
        return usage(QStringLiteral("--xlsx needs -o FILE"));
    // --csv and --xlsx exclude each other for every command.
    if (parser.isSet(xlsx) && parser.isSet(csv))
        return usage(QStringLiteral("give --csv or --xlsx, not both"));
    // The archive: the file given, else the server given, else where the desktop archives.
    const QString server = parser.isSet(archive)      ? QString()
                           : parser.isSet(archiveUrl) ? parser.value(archiveUrl)
                                                      : Settings::ArchiveLocation().serverInUse();
    // The server above is empty whenever --archive is given, even alongside --archive-url, so the
    // file wins. archive is dispatched before the one-command check because it takes further
    // words; args.mid(1) passes them without the word archive.
    if (!args.isEmpty() && args.first() == QLatin1String("archive")) {
        ArchiveOptions look;
        look.file = parser.value(archive);
        look.server = server;
        // push --to names a server; the other commands' --to ends a period.
        const bool push = args.value(1) == QLatin1String("push");
        // For push, --to is the target server and look.to stays empty, so a push URL never sets
        // the period.
        look.pushTo = push ? parser.value(to) : QString();
        look.meter = parser.value(meter);
        look.from = parser.value(from);
        look.to = push ? QString() : parser.value(to);
        look.commaDelimited = parser.isSet(csv);
        look.xlsx = parser.isSet(xlsx);
        look.output = parser.value(output);
        return Commands::archive(args.mid(1), look);
    }
    // Every other command takes exactly one word: status log gives usage.
    if (args.size() != 1)
        return usage(QStringLiteral("give one command"));
    const QString command = args.first();
    // ports is answered before settings are loaded or a port opened.
    if (command == QLatin1String("ports"))
        return Commands::ports(parser.value(byId));
    ReportOptions report;
    report.output = parser.value(output);
    report.archiveFile = parser.value(archive);
    report.archiveServer = server;
    bool ok = true;
    if (command == QLatin1String("report")) {
        // A report is a PDF file: no -o, or -o -, is refused.
        if (!toFile)
            return usage(QStringLiteral("report needs -o FILE"));
        // With an item number the report needs no meter: no link, and a default LogOptions, which
        // carries no archive recorder.
        if (parser.isSet(archiveItem)) {
            report.archiveItem = parser.value(archiveItem).toLongLong(&ok);
            // A number toLongLong cannot read (for example abc) or one of 0 or less is refused.
            if (!ok || report.archiveItem <= 0)
                return usage(QStringLiteral("--archive-item takes an item's number"));
            return Commands::report(nullptr, LogOptions(), report);
        }
    }
    // report stays in meterCommands for the path that downloads the log now.
    const QStringList meterCommands{"status", "log", "glp", "maxmin", "listen", "read", "report"};
    const QStringList workbooks{"log", "listen", "read"};
    // --xlsx with status, glp, maxmin or report ends here; archive records was handled above.
    if (parser.isSet(xlsx) && !workbooks.contains(command))
        return usage(QStringLiteral("--xlsx is for log, read, listen and archive records"));
    if (!meterCommands.contains(command))
        return usage(QStringLiteral("unknown command \"%1\"").arg(command));

    const double waitSeconds = parser.value(wait).toDouble(&ok);
    if (!ok || waitSeconds < 0 || waitSeconds > 3600)
        return usage(QStringLiteral("--wait takes 0 to 3600 seconds"));
    CliLink link;
    AppState& state = link.state();
    // Settings load first so --port and --baud below override the desktop's values.
    Settings::LoadSettings(state, link.prompts());
    if (parser.isSet(port))
        Settings::SetPortName(state, parser.value(port));
    if (parser.isSet(baud)) {
        // A baud of 0, a negative number or a non-number such as fast is refused.
        state.baudRate = parser.value(baud).toInt(&ok);
        if (!ok || state.baudRate <= 0)
            return usage(QStringLiteral("--baud takes a positive whole number"));
    }
    LogOptions log;
    // Without --convert the conversions are the desktop's settings.
    log.conversions = ReadingConversions::fromSettings(state.convertMsToUs, state.convertPpkToPpm,
                                                       state.convertAsterisks);
    if (parser.isSet(convert)) {
        // --convert replaces all three at once; none is accepted but sets nothing, so --convert
        // none turns every conversion off and --convert mS,asterisk turns ppK off. Empty parts are
        // skipped, so mS,,ppK passes.
        const QStringList words = parser.value(convert).split(u',', Qt::SkipEmptyParts);
        const QStringList known{"mS", "ppK", "asterisk", "none"};
        for (const QString& word : words)
            if (!known.contains(word))
                return usage(QStringLiteral("--convert takes mS, ppK, asterisk or none"));
        log.conversions = {words.contains("mS"), words.contains("ppK"), words.contains("asterisk")};
    }
    log.commaDelimited = parser.isSet(csv);
    log.xlsx = parser.isSet(xlsx);
    // An unset --interval is an empty string and does not parse, so read without it is refused;
    // other commands ignore the value.
    const int seconds = parser.value(interval).toInt(&ok);
    if (command == QLatin1String("read") && (!ok || seconds < 1 || seconds > 3600))
        return usage(QStringLiteral("read takes --interval 1 to 3600 (whole seconds)"));
    // --count is checked for every command even though only read uses it; the default 0 passes.
    const int readings = parser.value(count).toInt(&ok);
    if (!ok || readings < 0)
        return usage(QStringLiteral("--count takes a whole number"));
    log.output = parser.value(output);

    // A trace file that cannot be started ends the run as bad usage, before the port is opened.
    if (parser.isSet(trace) && !link.startTrace(parser.value(trace)))
        return ExitCode::kUsage;
    // open and detect each return their own exit code, such as no meter answered, and end the run
    // there.
    if (const int opened = link.open(); opened != ExitCode::kDone)
        return opened;
    if (const int found = link.detect(waitSeconds); found != ExitCode::kDone)
        return found;
    // What the run gets goes to the archive, unless this run says not to; an archive that fails
    // is reported once and the run goes on.
    ArchiveRecorder recorder;
    // --archive points the recorder at that file; the server is then empty and the block below is
    // skipped.
    if (parser.isSet(archive))
        recorder.setLocation(parser.value(archive));
    // With --no-archive no server is opened at all, so no password is asked.
    if (!server.isEmpty() && !parser.isSet(noArchive)) {
        // A password no password file gives is asked now, before the meter's work begins.
        ArchiveDatabase probe;
        QString error, password;
        // The probe database is opened only to get a password asked now; it is dropped at the end
        // of this block, and the recorder keeps only a password that was asked and worked.
        if (Commands::openArchiveServer(probe, server, error, &password) && !password.isEmpty())
            recorder.setPassword(password);
        recorder.setServer(server);
    }
    // Every unavailable signal from the recorder is reported through complain.
    QObject::connect(&recorder, &ArchiveRecorder::unavailable,
                     [](const QString& message) { complain(message); });
    // --no-archive hands the commands a null recorder, and each skips archiving for null; the
    // recorder is only retried when it will be used.
    ArchiveRecorder* archiving = parser.isSet(noArchive) ? nullptr : &recorder;
    if (archiving)
        recorder.retry();
    log.archive = archiving;
    if (command == QLatin1String("log"))
        return Commands::log(link, log);
    // The workbook path is -o only with --xlsx; an empty path makes the run's workbook keep
    // nothing.
    const QString book = parser.isSet(xlsx) ? parser.value(output) : QString();
    if (command == QLatin1String("read"))
        return Commands::read(link, seconds, readings, archiving, book);
    if (command == QLatin1String("listen"))
        return Commands::listen(link, parser.isSet(stamps), archiving, book);
    if (command == QLatin1String("report"))
        return Commands::report(&link, log, report);
    // After the meterCommands check only glp, maxmin and status remain here.
    if (command != QLatin1String("status"))
        return Commands::records(link, command == QLatin1String("glp"), log);
    return Commands::status(link, parser.isSet(json));
}
