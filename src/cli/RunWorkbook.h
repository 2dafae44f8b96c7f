#pragma once

#include "core/archive/ArchiveTypes.h"
#include "core/journal/RunJournal.h"

#include <QList>
#include <QLockFile>
#include <QString>
#include <memory>

// The workbook of one read or listen run, written when the run ends. Until then every line is
// in a run journal, held by this program, so a run the tool does not live to finish is offered
// to the desktop program at its next start. An empty path keeps nothing.
class RunWorkbook {
public:
    RunWorkbook(const QString& path, const ArchiveMeter& meter, const QString& kind,
                const QString& port, const QString& header);
    RunWorkbook(const RunWorkbook&) = delete;
    RunWorkbook& operator=(const RunWorkbook&) = delete;

    // Text as the run got it (whole lines), at arrivedMs.
    void add(const QString& text, qint64 arrivedMs);
    // Writes the workbook; then the journal goes. False after saying why; the journal stays.
    bool finish();

private:
    QString path_;
    ArchiveMeter meter_;
    QString kind_, header_;
    QStringList lines_;
    QList<qint64> arrivals_;
    RunJournal journal_;
    std::unique_ptr<QLockFile> lock_;
};
