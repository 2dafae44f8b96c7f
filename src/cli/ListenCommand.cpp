#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "cli/RunArchive.h"
#include "cli/RunWorkbook.h"

#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

// What the meter prints, a line at a time as each CR arrives, flushed at once so a script (or a
// file, if the tool is killed) has every line received. Ctrl+C or SIGTERM ends it as Stop does:
// the meter is sent "Z".
int Commands::listen(CliLink& link, bool timestamps, ArchiveRecorder* archive,
                     const QString& xlsx) {
    catchInterrupts();
    MeterSession& session = link.session();
    RunArchive run(archive, session.identity(), ArchiveKind::kListen, link.state().portName,
                   QString());
    RunWorkbook book(xlsx, ArchiveRecorder::meterOf(session.identity()), ArchiveKind::kListen,
                     link.state().portName, QString());
    QEventLoop loop;
    bool lost = false;
    QObject::connect(&session, &MeterSession::linesReceived,
                     [timestamps, &run, &book](const QStringList& lines) {
                         const qint64 now = QDateTime::currentMSecsSinceEpoch();
                         run.add(lines.join(QString()), now);
                         book.add(lines.join(QString()), now);
                         for (QString text : lines) {
                             // The line as the window shows it, without the LF that follows the
                             // meter's CR.
                             text.remove(u'\n').remove(u'\r');
                             if (timestamps)
                                 text.prepend(QDateTime::currentDateTime().toString(Qt::ISODate) +
                                              u' ');
                             std::fputs(text.append(u'\n').toLocal8Bit().constData(), stdout);
                         }
                         std::fflush(stdout);
                     });
    QObject::connect(&session, &MeterSession::listenFailed, [&] {
        lost = true;
        loop.quit();
    });
    // An interrupt is seen within a fifth of a second.
    QTimer interruptCheck;
    QObject::connect(&interruptCheck, &QTimer::timeout, [&] {
        if (interrupted())
            loop.quit();
    });
    interruptCheck.start(200);
    if (session.startListening())
        loop.exec();
    else
        lost = true;
    const bool kept = book.finish();
    if (lost) {
        complain(
            QStringLiteral("the link to %1 failed while listening").arg(link.state().portName));
        return ExitCode::kLinkFailed;
    }
    return session.stopListening(true) && kept ? ExitCode::kDone : ExitCode::kLinkFailed;
}
