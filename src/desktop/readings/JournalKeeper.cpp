#include "desktop/readings/JournalKeeper.h"

#include "core/Prompts.h"
#include "core/journal/JournalFolder.h"
#include "core/settings/AppState.h"
#include "core/settings/Clock.h"
#include "desktop/shell/ShellRoutines.h"

#include <QDir>
#include <QLabel>
#include <QLocale>
#include <QTimer>

JournalKeeper::JournalKeeper(AppState& state, WorkspaceModel& workspace, Prompts& prompts,
                             const Clock& clock, QLabel* header, ShellRoutines& shell)
    : s_(state), workspace_(workspace), prompts_(prompts), clock_(clock), header_(header),
      shell_(shell) {}

JournalKeeper::~JournalKeeper() = default;

QString JournalKeeper::folder() const {
    return folder_.isEmpty() ? JournalFolder::standardFolder() : folder_;
}

bool JournalKeeper::claim(const QString& path) {
    auto lock = std::make_unique<QLockFile>(JournalFolder::lockPath(path));
    lock->setStaleLockTime(0); // a run may last for days: only a dead owner's lock is stale
    if (!lock->tryLock(0))
        return false;
    owned_.push_back({path, std::move(lock)});
    return true;
}

void JournalKeeper::beginRun(const QString& kind, const QString& header) {
    endRun();
    warned_ = false;
    const AppState& s = s_;
    QString error;
    if (!journal_.open(folder(), {kind, s.portName, clock_.wallNow(), header}, error)) {
        warn(error);
        return;
    }
    if (!claim(journal_.path())) {
        journal_.close();
        JournalFolder::remove(journal_.path());
        warn(QStringLiteral("its lock file cannot be made"));
    }
}

void JournalKeeper::lineAdded(const QString& text) {
    if (!journal_.isOpen())
        return;
    QString error;
    if (!journal_.append(text, error))
        warn(error);
}

void JournalKeeper::endRun() {
    if (!journal_.isOpen())
        return;
    journal_.close();
    if (journal_.bytesWritten() > 0)
        return;
    const QString path = journal_.path();
    JournalFolder::remove(path);
    std::erase_if(owned_, [&](const Owned& o) { return o.path == path; });
}

void JournalKeeper::workspaceSaved() {
    journal_.close();
    for (const Owned& o : owned_)
        JournalFolder::remove(o.path);
    owned_.clear();
}

void JournalKeeper::workspaceDeclined() {
    journal_.close();
    for (const Owned& o : owned_)
        JournalFolder::markDeclined(o.path);
    owned_.clear();
}

void JournalKeeper::warn(const QString& why) {
    // The run goes on (the workspace holds the readings); one message per run is enough. It is
    // shown once control is back in the event loop, so a reading is never held up by it.
    if (warned_)
        return;
    warned_ = true;
    const QString text =
        QStringLiteral("The readings are not being kept safe against a crash: %1.  Save them "
                       "when the run ends.")
            .arg(why);
    QTimer::singleShot(0, this, [this, text] {
        prompts_.show(text, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
    });
}

void JournalKeeper::offerRecovery() {
    for (const QString& path : JournalFolder::unclaimed(folder())) {
        const auto entry = JournalFolder::read(path);
        if (!entry)
            continue;
        if (entry->lines == 0) {
            JournalFolder::remove(path); // a run that ended before its first line
            continue;
        }
        const QString question =
            QStringLiteral("Readings from %1 (%2 lines, %3) were not saved. Restore them into "
                           "the workspace?")
                .arg(QLocale().toString(entry->started, QLocale::ShortFormat))
                .arg(entry->lines)
                .arg(entry->kind);
        if (prompts_.show(question, Prompts::Icon::Question, Prompts::Buttons::YesNo) ==
            Prompts::Answer::Yes) {
            if (claim(path))
                restore(*entry);
            continue;
        }
        JournalFolder::markDeclined(path);
        prompts_.show(QStringLiteral("kept in %1").arg(QDir::toNativeSeparators(path)),
                      Prompts::Icon::Information, Prompts::Buttons::Ok);
    }
}

void JournalKeeper::restore(const JournalFolder::Entry& entry) {
    // As the run would have left them: the display kind marked (so Save, the save prompt and a
    // continued run treat them as just collected), the conversions of a run's end applied.
    AppState& s = s_;
    const bool realTime = entry.kind == QLatin1String("real-time");
    shell_.UncheckDisplayMenus();
    shell_.markDisplay(realTime ? WorkspaceModel::Kind::RealTime : WorkspaceModel::Kind::Listen);
    if (realTime) {
        s.readingNumber += entry.lines;
        if (!entry.header.isEmpty())
            header_->setText(entry.header);
    }
    // Put back, not received: these lines have no arrival time of their own.
    workspace_.append(entry.text);
    workspace_.setSaved(false);
    shell_.ApplyDataConversions();
}
