#include "cli/CliLink.h"
#include "cli/Commands.h"
#include "core/archive/ArchiveRecorder.h"
#include "core/text/SavedText.h"

// GLP or max/min records as the window saves them: GLP data exactly as received, max/min with
// the asterisk setting applied. What arrived before a failure is written out first.
int Commands::records(CliLink& link, bool glp, const LogOptions& options) {
    const auto meter = link.queryStatus();
    if (!meter)
        return link.failure();
    const QDateTime started = QDateTime::currentDateTimeUtc();
    const auto result =
        link.session().fetchRecords(glp ? RecordTransfer::Kind::Glp : RecordTransfer::Kind::MaxMin);
    if (options.archive && !result.records.text.isEmpty())
        options.archive->blockFetched(
            ArchiveRecorder::meterOf(*meter),
            ArchiveItem::block(glp ? ArchiveKind::kGlp : ArchiveKind::kMaxMin,
                               link.state().portName, QString(), result.records.text, started));
    const bool written =
        writeOut(options.output, SavedText::contents(result.records.text, false,
                                                     options.conversions.asterisks, glp, {}));
    if (result.records.end != RecordTransfer::End::Complete) {
        complain(QStringLiteral("the records ended early; the lines received are written"));
        return CliLink::failure(result.error);
    }
    return written ? ExitCode::kDone : ExitCode::kLinkFailed;
}
