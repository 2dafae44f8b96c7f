/*
 * Builds the archive browser, a dialog with three linked lists: meters, the chosen meter's items,
 * and the audit trail. Every read goes through look(), which runs a reader query on the recorder
 * inside archive_.call and reports any failure in a prompt. meters_ and items_ hold the shown rows
 * in the same order as their lists, so a list row index leads to an archive id. Choosing a meter
 * refills items and audit; choosing an item, ticking the period or changing a date refills the
 * relevant lists. Show loads the chosen lines into the workspace and the shell's controls, Add
 * Note writes through the recorder, and Verify checks the archive's chain and records any break on
 * the trail.
 */
#include "desktop/archive/ArchiveWindow.h"

#include "core/Prompts.h"
#include "core/archive/ArchiveVerifier.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/shell/MainControls.h"
#include "desktop/shell/ShellRoutines.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// A flat list with no tree decoration and uniform rows, whose columns size themselves to their
// contents.
QTreeWidget* makeList(QWidget* parent, const char* name, const QStringList& columns) {
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    return list;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // In a QDialog a focused auto-default button becomes the default and Enter presses it; turning
    // this off keeps Enter from setting off these buttons.
    button->setAutoDefault(false);
    return button;
}

// Archive times are UTC; the window shows local time.
QString local(const QString& utc) {
    // A string that does not parse as ISO date-time, such as an empty one, is shown unchanged
    // rather than as an invalid time.
    const QDateTime t = QDateTime::fromString(utc, Qt::ISODateWithMs);
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : utc;
}
} // namespace

ArchiveWindow::ArchiveWindow(ArchiveRunner& archive, WorkspaceModel& workspace,
                             const MainControls& controls, ShellRoutines& shell, Prompts& prompts,
                             QWidget* parent)
    : QDialog(parent), archive_(archive), workspace_(workspace), controls_(controls), shell_(shell),
      prompts_(prompts) {
    setObjectName(QStringLiteral("frmArchive"));
    setWindowTitle(QStringLiteral("Telvio Archive"));
    lstMeters_ = makeList(this, "lstMeters",
                          {QStringLiteral("Model"), QStringLiteral("Serial"),
                           QStringLiteral("Last seen"), QStringLiteral("Items")});
    lstItems_ = makeList(this, "lstItems",
                         {QStringLiteral("Time"), QStringLiteral("Kind"), QStringLiteral("Lines"),
                          QStringLiteral("New"), QStringLiteral("User"), QStringLiteral("Note")});
    lstAudit_ =
        makeList(this, "lstAudit",
                 {QStringLiteral("Row"), QStringLiteral("Time"), QStringLiteral("User"),
                  QStringLiteral("Host"), QStringLiteral("Event"), QStringLiteral("Detail")});
    chkPeriod_ = new QCheckBox(QStringLiteral("Only from"), this);
    chkPeriod_->setObjectName(QStringLiteral("chkPeriod"));
    // By default the period runs from one month ago to today.
    dtpFrom_ = new QDateEdit(QDate::currentDate().addMonths(-1), this);
    dtpFrom_->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo_ = new QDateEdit(QDate::currentDate(), this);
    dtpTo_->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* edit : {dtpFrom_, dtpTo_}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    lblVerify_ = new QLabel(this);
    lblVerify_->setObjectName(QStringLiteral("lblVerify"));
    QPushButton* show = makeButton(this, "cmdShow", QStringLiteral("Show"));
    QPushButton* note = makeButton(this, "cmdAddNote", QStringLiteral("Add Note..."));
    QPushButton* verify = makeButton(this, "cmdVerify", QStringLiteral("Verify"));
    QPushButton* close = makeButton(this, "cmdClose", QStringLiteral("Close"));

    auto* period = new QHBoxLayout;
    period->addWidget(chkPeriod_);
    period->addWidget(dtpFrom_);
    period->addWidget(new QLabel(QStringLiteral("to"), this));
    period->addWidget(dtpTo_);
    period->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {show, note, verify})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Meters"), this));
    layout->addWidget(lstMeters_, 1);
    layout->addWidget(new QLabel(QStringLiteral("Items"), this));
    layout->addLayout(period);
    layout->addWidget(lstItems_, 2);
    layout->addWidget(new QLabel(QStringLiteral("Audit trail"), this));
    layout->addWidget(lstAudit_, 1);
    layout->addWidget(lblVerify_);
    layout->addLayout(buttons);
    resize(760, 620);

    // fillItems runs first so that fillAudit reads chosenItem from the refreshed list. With no
    // item chosen yet, the audit shows the meter's whole trail.
    connect(lstMeters_, &QTreeWidget::currentItemChanged, this, [this] {
        fillItems();
        fillAudit();
    });
    connect(lstItems_, &QTreeWidget::currentItemChanged, this, &ArchiveWindow::fillAudit);
    connect(chkPeriod_, &QCheckBox::toggled, this, &ArchiveWindow::fillItems);
    connect(dtpFrom_, &QDateEdit::dateChanged, this, &ArchiveWindow::fillItems);
    connect(dtpTo_, &QDateEdit::dateChanged, this, &ArchiveWindow::fillItems);
    connect(show, &QPushButton::clicked, this, &ArchiveWindow::cmdShow_Click);
    connect(note, &QPushButton::clicked, this, &ArchiveWindow::cmdAddNote_Click);
    connect(verify, &QPushButton::clicked, this, &ArchiveWindow::cmdVerify_Click);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // fillMeters selects the first meter, and that selection fills the item and audit lists
    // through the connections above.
    fillMeters();
}

WorkspaceModel::Kind ArchiveWindow::displayKind(const QString& kind) {
    using Kind = WorkspaceModel::Kind;
    if (kind == ArchiveKind::kGlp)
        return Kind::Glp;
    if (kind == ArchiveKind::kMaxMin)
        return Kind::MaxMin;
    if (kind == ArchiveKind::kRealTime)
        return Kind::RealTime;
    if (kind == ArchiveKind::kListen)
        return Kind::Listen;
    // Any kind not matched above, including an empty one, is shown as a log.
    return Kind::Log;
}

void ArchiveWindow::report(const QString& error) {
    prompts_.show(QStringLiteral("The archive cannot be read: ") + error,
                  Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
}

// Result is the optional type the query returns. error starts as "it cannot be opened", which is
// what is reported when there is no database or the query fails without filling in a reason. Every
// empty result is reported before it is returned, so callers only need to return.
template <class Query> auto ArchiveWindow::look(Query&& query) {
    using Result = decltype(query(std::declval<ArchiveReader&>(), std::declval<QString&>()));
    QString error = QStringLiteral("it cannot be opened");
    const Result result = archive_.call(
        [&](ArchiveRecorder& r) -> Result {
            ArchiveDatabase* db = r.database();
            if (!db)
                return std::nullopt;
            ArchiveReader reader(*db);
            return query(reader, error);
        },
        Result{});
    if (!result)
        report(error);
    return result;
}

qint64 ArchiveWindow::chosenMeter() const {
    const int row = lstMeters_->indexOfTopLevelItem(lstMeters_->currentItem());
    // A row of -1 (no current item) or a row outside meters_ gives 0, which every caller treats as
    // no meter chosen.
    return row >= 0 && row < meters_.size() ? meters_[row].id : 0;
}

qint64 ArchiveWindow::chosenItem() const {
    const int row = lstItems_->indexOfTopLevelItem(lstItems_->currentItem());
    return row >= 0 && row < items_.size() ? items_[row].id : 0;
}

void ArchiveWindow::fillMeters() {
    lstMeters_->clear();
    meters_.clear();
    const auto meters =
        look([](ArchiveReader& reader, QString& error) { return reader.meters(error); });
    if (!meters)
        return;
    meters_ = *meters;
    for (const ArchiveReader::Meter& m : meters_)
        new QTreeWidgetItem(lstMeters_,
                            {m.model, m.serial, local(m.lastSeen), QString::number(m.items)});
    if (!meters_.isEmpty())
        lstMeters_->setCurrentItem(lstMeters_->topLevelItem(0));
}

void ArchiveWindow::fillItems() {
    lstItems_->clear();
    items_.clear();
    const qint64 meter = chosenMeter();
    if (meter == 0)
        return;
    const auto items =
        look([meter](ArchiveReader& reader, QString& error) { return reader.items(meter, error); });
    if (!items)
        return;
    // The end bound is the start of the day after dtpTo, so the end date counts whole. Choosing
    // the same date for both bounds keeps items that started from that day's 00:00 up to, but not
    // including, the next day's 00:00.
    const QDateTime from = dtpFrom_->date().startOfDay(),
                    to = dtpTo_->date().addDays(1).startOfDay();
    for (const ArchiveReader::Item& i : *items) {
        const QDateTime started = QDateTime::fromString(i.started, Qt::ISODateWithMs);
        if (chkPeriod_->isChecked() && (started < from || started >= to))
            continue;
        // Only rows that pass the filter go into items_, which keeps items_[row] matching list row
        // `row` for chosenItem.
        items_.append(i);
        new QTreeWidgetItem(lstItems_, {local(i.started), i.kind, QString::number(i.lines),
                                        QString::number(i.fresh), i.user, i.note});
    }
}

void ArchiveWindow::fillAudit() {
    lstAudit_->clear();
    const qint64 meter = chosenMeter(), item = chosenItem();
    if (meter == 0)
        return;
    const auto rows =
        look([meter](ArchiveReader& reader, QString& error) { return reader.audit(meter, error); });
    if (!rows)
        return;
    for (const ArchiveReader::AuditRow& r : *rows)
        if (item == 0 || r.itemId == item)
            new QTreeWidgetItem(
                lstAudit_, {QString::number(r.id), r.atLocal, r.user, r.host, r.event, r.detail});
}

void ArchiveWindow::cmdShow_Click() {
    const qint64 meter = chosenMeter();
    if (meter == 0)
        return;
    std::optional<QList<ArchiveReader::Line>> lines;
    QString kind = ArchiveKind::kLog, header;
    // A non-zero chosenItem means the current row is valid in items_, so indexing by it here is in
    // range. In the same way, a non-zero meter makes the meters_ index in the else branch valid.
    if (const qint64 item = chosenItem()) {
        lines = look(
            [item](ArchiveReader& reader, QString& error) { return reader.lines(item, error); });
        const int row = lstItems_->indexOfTopLevelItem(lstItems_->currentItem());
        kind = items_[row].kind;
        header = items_[row].header;
    } else {
        // A meter's records of the period, merged in time order.
        const bool period = chkPeriod_->isChecked();
        const int row = lstMeters_->indexOfTopLevelItem(lstMeters_->currentItem());
        const QString serial = meters_[row].serial;
        // When the period is unticked, default-constructed QDateTime bounds are passed to records.
        const QDateTime from = period ? dtpFrom_->date().startOfDay() : QDateTime();
        const QDateTime to = period ? dtpTo_->date().addDays(1).startOfDay() : QDateTime();
        lines = look([&](ArchiveReader& reader, QString& error) {
            return reader.records(serial, from, to, error);
        });
    }
    if (!lines)
        return;
    // The shell is called before anything is cleared, and only then are the workspace and the text
    // box emptied.
    shell_.PromptSaveAndClear(QString());
    shell_.UncheckDisplayMenus();
    workspace_.clear();
    controls_.RichTextBox1->clear();
    // If even one line carries an arrival time (arrived >= 0), every line is appended on its own
    // so the chart gets per-line times; lines without one are appended with nullopt. Otherwise the
    // whole text is set in one go.
    const bool received = std::any_of(lines->begin(), lines->end(),
                                      [](const ArchiveReader::Line& l) { return l.arrived >= 0; });
    if (received) {
        // A run's lines come back with the times they arrived, for the chart.
        for (const ArchiveReader::Line& line : *lines)
            workspace_.append(line.text + QLatin1Char('\n'),
                              line.arrived >= 0 ? std::optional(line.arrived) : std::nullopt);
    } else {
        QString text;
        for (const ArchiveReader::Line& line : *lines)
            text += line.text + QLatin1Char('\n');
        workspace_.setText(text);
        controls_.RichTextBox1->setPlainText(text);
    }
    // What the archive holds is kept already; only a change asks to be saved.
    workspace_.setSaved(true);
    // For a meter's merged records chosenItem is 0, so the workspace is tied to no single item.
    workspace_.setArchiveItem(chosenItem());
    controls_.lblHeader->setText(header);
    shell_.markDisplay(displayKind(kind));
    shell_.updateCommands();
    shell_.setMessage(QStringLiteral("Shown from the archive: %1 lines").arg(lines->size()));
}

// The note is trimmed before it is stored. A cancelled dialog or a blank note does nothing, and a
// failed write is reported with the recorder's error.
void ArchiveWindow::cmdAddNote_Click() {
    const qint64 item = chosenItem();
    if (item == 0)
        return;
    bool given = false;
    const QString note = QInputDialog::getText(this, QString(),
                                               QStringLiteral("Note on this item (a sample ID, a "
                                                              "comment):"),
                                               QLineEdit::Normal, QString(), &given);
    if (!given || note.trimmed().isEmpty())
        return;
    QString error;
    const QString text = note.trimmed();
    if (!archive_.call([&](ArchiveRecorder& r) { return r.addNote(item, text, error); }, false)) {
        report(error);
        return;
    }
    // The row is read before fillItems clears the list, and is then selected again so the noted
    // item stays chosen after the refill.
    const int row = lstItems_->indexOfTopLevelItem(lstItems_->currentItem());
    fillItems();
    lstItems_->setCurrentItem(lstItems_->topLevelItem(row));
}

void ArchiveWindow::cmdVerify_Click() {
    // cannot is both the result used when there is no database and the second argument given to
    // archive_.call.
    ArchiveVerifier::Result cannot;
    cannot.reason = QStringLiteral("the archive cannot be opened");
    const ArchiveVerifier::Result result = archive_.call(
        [&](ArchiveRecorder& r) {
            ArchiveDatabase* db = r.database();
            return db ? ArchiveVerifier::verify(*db) : cannot;
        },
        cannot);
    lblVerify_->setText(ArchiveVerifier::describe(result));
    // The break itself goes on the trail; what is archived from now on chains on from there.
    if (result.badRow != 0) {
        QStringList rows;
        for (const qint64 row : result.badRows)
            rows << QString::number(row);
        archive_.recordEvent({}, QStringLiteral("chain break found"),
                             QStringLiteral("rows ") + rows.join(QStringLiteral(", ")));
    }
    // The first row that does not match is put in view.
    for (int i = 0; i < lstAudit_->topLevelItemCount(); ++i)
        if (lstAudit_->topLevelItem(i)->text(0) == QString::number(result.badRow))
            lstAudit_->setCurrentItem(lstAudit_->topLevelItem(i));
}
