/*
 * Asks for the archive server's password on the controlling terminal with echo off, and opens a
 * server archive. The first attempt goes without a password; a second is made only when that
 * attempt's error says a password is wanted and one was typed.
 */
#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveDatabase.h"

#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

QString Commands::askPassword(const QString& server) {
    // A script or a scheduled job has no one to ask: the server's refusal is reported instead.
    FILE* terminal = std::fopen("/dev/tty", "r+");
    if (!terminal)
        return {};
    const int fd = fileno(terminal);
    termios before{};
    // Echo is changed only when the terminal's settings could be read, and the same flag decides
    // whether they are put back after the read.
    const bool quiet = tcgetattr(fd, &before) == 0;
    if (quiet) {
        termios hidden = before;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH drops anything typed before the prompt, so it is not taken as part of the
        // password.
        tcsetattr(fd, TCSAFLUSH, &hidden);
    }
    std::fprintf(terminal, "Password for the archive server %s: ", qPrintable(server));
    std::fflush(terminal);
    char buffer[1024] = {};
    const bool read = std::fgets(buffer, sizeof buffer, terminal) != nullptr;
    if (quiet)
        tcsetattr(fd, TCSAFLUSH, &before);
    // The Enter that ended the password was not echoed, so a newline moves the terminal to the
    // next line.
    std::fputc('\n', terminal);
    std::fclose(terminal);
    QString password = read ? QString::fromLocal8Bit(buffer) : QString();
    if (password.endsWith(u'\n'))
        password.chop(1);
    return password;
}

bool Commands::openArchiveServer(ArchiveDatabase& database, const QString& server, QString& error,
                                 QString* asked) {
    if (database.openServer(server, error))
        return true;
    if (!ArchiveDatabase::wantsPassword(error))
        return false;
    const QString password = askPassword(server);
    // An empty password, from no terminal or nothing typed, gives up without a second attempt, and
    // error keeps the first refusal.
    if (password.isEmpty() || !database.openServer(server, error, password))
        return false;
    // The password is handed back only on success, so the caller can use it again.
    if (asked)
        *asked = password;
    return true;
}
