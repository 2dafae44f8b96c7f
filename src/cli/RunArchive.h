#pragma once

#include "core/archive/ArchiveRecorder.h"
#include "core/session/MeterIdentity.h"

#include <QDateTime>

// The archive of one read or listen run of the tool: begun with the run, each line archived as
// it arrives, ended however the run ends. A null recorder archives nothing.
class RunArchive {
public:
    RunArchive(ArchiveRecorder* recorder, const MeterIdentity& meter, const QString& kind,
               const QString& port, const QString& header)
        : recorder_(recorder) {
        if (!recorder_)
            return;
        recorder_->runStarted(
            ArchiveRecorder::meterOf(meter),
            ArchiveItem::heading(kind, port, header, QDateTime::currentDateTimeUtc()));
    }
    ~RunArchive() {
        if (recorder_)
            recorder_->runEnded(QDateTime::currentDateTimeUtc());
    }
    RunArchive(const RunArchive&) = delete;
    RunArchive& operator=(const RunArchive&) = delete;

    // Text as the run got it, at arrivedMs (ms since the epoch).
    void add(const QString& text, qint64 arrivedMs) {
        if (recorder_)
            recorder_->runText(text, arrivedMs);
    }

private:
    ArchiveRecorder* recorder_;
};
