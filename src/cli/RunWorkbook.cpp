/*
 * Collects one run's lines twice, in memory with their arrival times and in a journal file on
 * disk, and writes the workbook at the end. An empty path turns the constructor, add and finish
 * into no-ops. The journal is removed only after the workbook is written, so a failed write leaves
 * the lines on disk.
 */
#include "cli/RunWorkbook.h"

#include "cli/CliLink.h"
#include "core/journal/JournalFolder.h"
#include "xlsx/ReadingWorkbook.h"

RunWorkbook::RunWorkbook(const QString& path, const ArchiveMeter& meter, const QString& kind,
                         const QString& port, const QString& header)
    : path_(path), meter_(meter), kind_(kind), header_(header) {
    if (path_.isEmpty())
        return;
    QString error;
    if (!journal_.open(JournalFolder::standardFolder(),
                       {kind, port, QDateTime::currentDateTime(), header}, error)) {
        complain(QStringLiteral("the run's journal cannot be kept: ") + error);
        return;
    }
    lock_ = std::make_unique<QLockFile>(JournalFolder::lockPath(journal_.path()));
    lock_->setStaleLockTime(0); // held for the run, however long
    // A journal that cannot be locked is only reported; the run goes on.
    if (!lock_->tryLock(0))
        complain(QStringLiteral("the run's journal cannot be locked"));
}

void RunWorkbook::add(const QString& text, qint64 arrivedMs) {
    if (path_.isEmpty())
        return;
    QString error;
    if (journal_.isOpen() && !journal_.append(text, error))
        complain(QStringLiteral("the run's journal failed: ") + error);
    // Every line split from one text gets that text's arrival time.
    for (const QString& line : ArchiveItem::linesOf(text)) {
        lines_.append(line);
        arrivals_.append(arrivedMs);
    }
}

bool RunWorkbook::finish() {
    if (path_.isEmpty())
        return true;
    journal_.close();
    QString error;
    const ReadingWorkbook::Sheet sheet{meter_, kind_,
                                       ReadingTable::build(lines_, header_, {}, arrivals_)};
    if (!ReadingWorkbook::write(path_, sheet, error)) {
        complain(error + QStringLiteral("; the readings are kept in ") + journal_.path());
        return false;
    }
    JournalFolder::remove(journal_.path());
    return true;
}
