/*
 * Reads the collector's INI-style configuration into a CollectConfig plus a list of problems, each
 * tied to a line. parse splits the text into lines, strips comments, and groups key = value
 * entries under their [section] headings. At that stage it refuses unknown keys, repeated keys,
 * and malformed or repeated headings. A Checker then validates the values: the section named
 * collect fills the archive, MQTT and queue settings, and every other named section becomes one
 * MeterConfig. Problems are gathered rather than stopping the read, so one pass reports many of
 * them, and they are sorted by line at the end.
 */
#include "collect/CollectConfig.h"

#include "core/archive/ArchiveDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUrl>

namespace {

const QString kCollect = QStringLiteral("collect");
// These are the keys each kind of section accepts. parse refuses any other key before Checker sees
// it, and the refusal message lists this set.
const QStringList kMeterKeys{"port", "baud", "read", "listen", "log", "erase-after-log"};
const QStringList kCollectKeys{"archive", "mqtt", "topic-prefix", "client-id", "queue-limit"};

// One accepted key = value line. The value is already trimmed and unquoted, and the line number is
// kept for messages.
struct Entry {
    QString key, value;
    int line = 0;
};
// A heading and the entries under it. An empty name marks a refused heading, and its keys are
// dropped.
struct Section {
    QString name;
    int line = 0;
    QList<Entry> entries;
};

// As QSettings reads a line: a ";" outside quotes begins a comment.
QString withoutComment(QString line) {
    // Each double quote flips the state, so in port = "a;b" ; note the first ';' is kept and the
    // second one starts the comment.
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'"')
            quoted = !quoted;
        else if (line[i] == u';' && !quoted)
            return line.left(i).trimmed();
    }
    return line.trimmed();
}

// Quotes around a value are not part of it.
QString unquoted(QString value) {
    value = value.trimmed();
    // Only a matching pair at both ends is removed: "abc stays as it is, and a lone " is too short
    // to count.
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2);
    return value;
}

// Matching ignores case, so TRUE, Yes and 1 are all true. Anything outside the six words gives
// nullopt, which callers report as a problem.
std::optional<bool> boolOf(const QString& value) {
    const QString v = value.toLower();
    if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1"))
        return true;
    if (v == QLatin1String("false") || v == QLatin1String("no") || v == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// libpq's URL and keyword forms name a server; anything else is a file.
bool namesServer(const QString& archive) {
    // Example: host=db dbname=telvio contains '=', so it names a server, while /var/lib/a.sqlite
    // is a file.
    return archive.startsWith(QLatin1String("postgresql://")) ||
           archive.startsWith(QLatin1String("postgres://")) || archive.contains(u'=');
}

// Turns parsed sections into config fields. It appends a Problem for each value it refuses but
// still stores what it parsed, so one run can report several bad values.
class Checker {
public:
    explicit Checker(QList<CollectConfigReader::Problem>& problems) : problems_(problems) {}
    void fail(int line, const QString& reason) { problems_.append({line, reason}); }

    // Builds one MeterConfig from a meter section and appends it to config.meters even when it has
    // problems, so later sections can be compared with it for a shared port.
    void meter(const Section& s, CollectConfig& config) {
        MeterConfig m;
        m.name = s.name;
        m.line = s.line;
        // The lines of read, log and erase-after-log are kept so that cross-key problems point at
        // the key's own line rather than at the heading.
        int logLine = 0, eraseLine = 0, readLine = 0;
        bool ok = true;
        // This is the problem count before this section's checks. The nothing-to-do test compares
        // against it, so only refusals made here suppress that message.
        const qsizetype before = problems_.size();
        for (const Entry& e : s.entries) {
            if (e.key == QLatin1String("port")) {
                m.port = e.value;
                // Whitespace anywhere, as in "ttyUSB 0", is refused, as is an empty value.
                if (m.port.isEmpty() || m.port.contains(QRegularExpression(QStringLiteral("\\s"))))
                    fail(e.line, QStringLiteral("port takes a device or a stable name such as "
                                                "/dev/serial/by-id/..."));
            } else if (e.key == QLatin1String("baud")) {
                // toInt sets ok. A failed parse leaves baud at 0, which the same test also
                // refuses.
                m.baud = e.value.toInt(&ok);
                if (!ok || m.baud <= 0)
                    fail(e.line, QStringLiteral("baud takes a positive whole number"));
            } else if (e.key == QLatin1String("read")) {
                readLine = e.line;
                m.readSeconds = e.value.toInt(&ok);
                // The range is inclusive: read = 3600 is taken, while 0 and 3601 are refused.
                if (!ok || m.readSeconds < 1 || m.readSeconds > 3600)
                    fail(e.line, QStringLiteral("read takes 1 to 3600 (whole seconds)"));
            } else if (e.key == QLatin1String("listen") ||
                       e.key == QLatin1String("erase-after-log")) {
                const auto value = boolOf(e.value);
                if (!value)
                    fail(e.line, e.key + QStringLiteral(" takes true or false"));
                else if (e.key == QLatin1String("listen"))
                    m.listen = *value;
                else
                    m.eraseAfterLog = *value;
                // eraseLine is set only for erase-after-log, even when its value was refused.
                if (e.key != QLatin1String("listen"))
                    eraseLine = e.line;
            } else if (e.key == QLatin1String("log")) {
                logLine = e.line;
                // With format H:mm, 2:30 and 14:05 parse, while 24:00 or 2:3 give an invalid time.
                const QTime at = QTime::fromString(e.value, QStringLiteral("H:mm"));
                if (!at.isValid())
                    fail(e.line, QStringLiteral("log takes a local time of day, HH:MM"));
                else
                    m.logAt = at;
            }
        }
        // A port key given with an empty value was already reported above. This test catches a
        // section with no port key at all.
        if (m.port.isEmpty() && !hasKey(s, QStringLiteral("port")))
            fail(s.line, QStringLiteral("[%1] has no port").arg(s.name));
        // The problem is placed at the read line. readLine is nonzero here because readSeconds can
        // be positive only after a read key.
        if (m.readSeconds > 0 && m.listen)
            fail(readLine, QStringLiteral("[%1] either reads or listens, not both").arg(s.name));
        // A value refused above is the reason, not this.
        if (m.readSeconds == 0 && !m.listen && !m.logAt && problems_.size() == before)
            fail(s.line,
                 QStringLiteral("[%1] has nothing to do: give read, listen or log").arg(s.name));
        // eraseAfterLog is true only after a valid erase-after-log = true, so eraseLine is set
        // whenever this fires.
        if (m.eraseAfterLog && !logLine)
            fail(eraseLine, QStringLiteral("erase-after-log needs a log time"));
        // Only meters from earlier sections are in config.meters, so the later of two sections
        // sharing a port gets the problem, naming the earlier one's heading line. Ports are
        // compared exactly as written.
        for (const MeterConfig& other : config.meters)
            if (!m.port.isEmpty() && other.port == m.port)
                fail(s.line, QStringLiteral("[%1] uses port %2, as [%3] at line %4 does")
                                 .arg(s.name, m.port, other.name)
                                 .arg(other.line));
        config.meters.append(m);
    }

    // Fills the collector-wide fields from the collect section. Any key that is not given keeps
    // the default from CollectConfig.
    void collect(const Section& s, CollectConfig& config) {
        bool ok = true;
        for (const Entry& e : s.entries) {
            // A relative archive file is resolved against the configuration file's folder: with
            // /etc/telvio/collect.ini, archive = data/a.sqlite becomes /etc/telvio/data/a.sqlite.
            // A server string is kept verbatim.
            if (e.key == QLatin1String("archive")) {
                if (e.value.isEmpty())
                    fail(e.line, QStringLiteral("archive takes a file or a server's URL"));
                else if (namesServer(e.value))
                    config.archiveServer = e.value;
                else
                    config.archiveFile = QFileInfo(e.value).isAbsolute()
                                             ? e.value
                                             : QFileInfo(config.file).dir().filePath(e.value);
            } else if (e.key == QLatin1String("mqtt")) {
                mqtt(e, config);
            } else if (e.key == QLatin1String("topic-prefix")) {
                config.topicPrefix = e.value;
                // A refused value is still stored in topicPrefix. lab/telvio passes, while lab/+
                // or /lab is refused.
                if (e.value.isEmpty() || e.value.contains(u'+') || e.value.contains(u'#') ||
                    e.value.startsWith(u'/') || e.value.endsWith(u'/'))
                    fail(e.line,
                         QStringLiteral("topic-prefix takes topic levels such as lab/telvio "
                                        "(no +, # or outer /)"));
            } else if (e.key == QLatin1String("client-id")) {
                config.clientId = e.value;
                // The length is counted in QString's UTF-16 code units.
                if (e.value.isEmpty() || e.value.size() > 64)
                    fail(e.line, QStringLiteral("client-id takes 1 to 64 characters"));
            } else if (e.key == QLatin1String("queue-limit")) {
                // A failed parse leaves 0, which the < 1 test also refuses.
                config.queueLimit = e.value.toInt(&ok);
                if (!ok || config.queueLimit < 1)
                    fail(e.line, QStringLiteral("queue-limit takes a positive whole number"));
            }
        }
    }

private:
    // Returns true even when the key's value was empty, which lets meter() avoid a second problem
    // for the same port.
    static bool hasKey(const Section& s, const QString& key) {
        for (const Entry& e : s.entries)
            if (e.key == key)
                return true;
        return false;
    }

    void mqtt(const Entry& e, CollectConfig& config) {
        // StrictMode makes QUrl refuse malformed input instead of correcting it, so isValid below
        // fails on such input.
        const QUrl url(e.value, QUrl::StrictMode);
        const QString scheme = url.scheme();
        // TLS schemes get their own message before the general shape check runs.
        if (scheme == QLatin1String("mqtts") || scheme == QLatin1String("ssl")) {
            fail(e.line, QStringLiteral("mqtt: TLS is not supported; give mqtt://host[:port]"));
            return;
        }
        if (!url.isValid() || url.host().isEmpty() ||
            (scheme != QLatin1String("mqtt") && scheme != QLatin1String("tcp")) ||
            !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/")) {
            fail(e.line, QStringLiteral("mqtt takes the broker as mqtt://host[:port]"));
            return;
        }
        config.mqttHost = url.host();
        config.mqttPort = url.port(1883);
    }

    QList<CollectConfigReader::Problem>& problems_;
};

} // namespace

// Resolved to an absolute path. With no archive file, the default path's folder is used, even when
// a server is set.
QString CollectConfig::dataFolder() const {
    return QFileInfo(archiveFile.isEmpty() ? ArchiveDatabase::defaultPath() : archiveFile)
        .absolutePath();
}

QString CollectConfigReader::Problem::text(const QString& file) const {
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

CollectConfigReader::Result CollectConfigReader::read(const QString& path) {
    QFile file(path);
    // An unreadable file gives a single whole-file problem and a config that holds only the path.
    if (!file.open(QIODevice::ReadOnly)) {
        Result result;
        result.config.file = path;
        result.problems.append({0, QStringLiteral("cannot be read: ") + file.errorString()});
        return result;
    }
    return parse(QString::fromUtf8(file.readAll()), path);
}

CollectConfigReader::Result CollectConfigReader::parse(const QString& text, const QString& path) {
    Result result;
    result.config.file = path;
    QList<Problem>& problems = result.problems;
    QList<Section> sections;
    // Maps accepted heading names to their lines, so a repeat can name where the first one began.
    QHash<QString, int> seen; // section name -> its line
    // The text is split on \n only. A CR before it is removed by the trimming in withoutComment.
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int number = int(i) + 1;
        const QString line = withoutComment(lines[i]);
        // The comment is stripped first, so a line holding only ; text comes out empty, and #
        // counts only at the start of what remains.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // A heading with no closing ], or with only spaces inside as in [ ], gives an empty
            // name.
            const QString name = line.endsWith(u']') ? line.mid(1, line.size() - 2).trimmed() : "";
            if (name.isEmpty()) {
                problems.append({number, QStringLiteral("a section heading is [name]")});
                // An unnamed placeholder is still appended so the keys that follow land under it
                // and are skipped, rather than joining the previous section.
                sections.append({QString(), number, {}});
            } else if (seen.contains(name)) {
                problems.append({number, QStringLiteral("[%1] was begun at line %2 already")
                                             .arg(name)
                                             .arg(seen.value(name))});
                sections.append({QString(), number, {}});
            } else {
                seen.insert(name, number);
                sections.append({name, number, {}});
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // eq is -1 when the line has no = and 0 when the key is empty, as in = 5.
        if (eq <= 0) {
            problems.append({number, QStringLiteral("neither a [section] nor key = value")});
            continue;
        }
        if (sections.isEmpty()) {
            problems.append({number, QStringLiteral("a key before the first [section]")});
            continue;
        }
        Section& s = sections.last();
        if (s.name.isEmpty())
            continue; // its heading was refused already
        // Only the first = splits the line, so a value may itself hold =, as libpq keyword strings
        // do.
        const Entry e{line.left(eq).trimmed(), unquoted(line.mid(eq + 1)), number};
        const bool collect = s.name == kCollect;
        const QStringList& known = collect ? kCollectKeys : kMeterKeys;
        if (!known.contains(e.key)) {
            problems.append({number, QStringLiteral("unknown key \"%1\" in [%2] (known: %3)")
                                         .arg(e.key, s.name, known.join(QStringLiteral(", ")))});
            continue;
        }
        bool twice = false;
        // The first occurrence wins. Each later repeat is reported with the first one's line and
        // dropped.
        for (const Entry& other : s.entries)
            if (other.key == e.key) {
                problems.append(
                    {number,
                     QStringLiteral("%1 is given at line %2 already").arg(e.key).arg(other.line)});
                twice = true;
            }
        if (!twice)
            s.entries.append(e);
    }
    Checker check(problems);
    // Meters are checked in file order. This sets the order of config.meters and decides which of
    // two sections sharing a port gets the problem.
    for (const Section& s : sections)
        if (s.name == kCollect)
            check.collect(s, result.config);
    for (const Section& s : sections)
        if (!s.name.isEmpty() && s.name != kCollect)
            check.meter(s, result.config);
    // This is given only when nothing else is wrong. Any named meter section, even a faulty one,
    // adds a MeterConfig, so an empty list means there were none.
    if (result.config.meters.isEmpty() && problems.isEmpty())
        problems.append({0, QStringLiteral("no meter: give a [section] with a port for each")});
    std::stable_sort(problems.begin(), problems.end(),
                     [](const Problem& a, const Problem& b) { return a.line < b.line; });
    return result;
}
