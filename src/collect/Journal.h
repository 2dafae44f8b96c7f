#pragma once

#include <QString>

// One line per event on standard error, as the systemd journal takes it: a "<N>" priority in
// front (syslog's numbers), no time stamp (the journal adds its own). Safe from any thread.
namespace Journal {

enum class Priority { Error = 3, Warning = 4, Notice = 5, Info = 6, Debug = 7 };

void say(Priority priority, const QString& text);
inline void error(const QString& text) {
    say(Priority::Error, text);
}
inline void warning(const QString& text) {
    say(Priority::Warning, text);
}
inline void notice(const QString& text) {
    say(Priority::Notice, text);
}
inline void info(const QString& text) {
    say(Priority::Info, text);
}

} // namespace Journal
