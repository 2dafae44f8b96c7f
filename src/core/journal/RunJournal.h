#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>
#include <future>

// The journal of one real-time or listen run: a plain-text file that gets every line the moment
// it is added to the workspace, so readings the meter keeps no copy of survive a crash. Each
// line goes to the operating system at once; the disk is synchronised at most a second after a
// line arrives, on a thread of its own (a disk that takes its time never holds up the readings),
// and when the journal closes.
class RunJournal : public QObject {
    Q_OBJECT
public:
    struct Heading {
        QString kind; // "real-time" or "listen"
        QString port;
        QDateTime started;
        QString header; // the column header of a real-time run, if any
    };

    RunJournal();
    ~RunJournal() override;

    // Creates a new journal file in folder. False, with the reason in error, when it cannot.
    bool open(const QString& folder, const Heading& heading, QString& error);
    // Appends text exactly as the workspace got it. False, with the reason, when it was not
    // kept; the journal is closed then.
    bool append(const QString& text, QString& error);
    // Synchronises and closes the file.
    void close();

    bool isOpen() const { return file_.isOpen(); }
    QString path() const { return path_; }
    qint64 bytesWritten() const { return bodyBytes_; }

    // The first line of every journal file.
    static const char* const kMagic;

private:
    void sync();
    void waitForSync();

    QFile file_;
    QString path_;
    qint64 bodyBytes_ = 0;
    bool dirty_ = false;
    QElapsedTimer sinceSync_;
    QTimer syncTimer_;
    std::future<void> syncing_;
};
