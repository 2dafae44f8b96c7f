#pragma once

#include "core/archive/ArchiveReader.h"
#include "core/workspace/WorkspaceModel.h"

#include <QDialog>

class ArchiveRunner;
class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTreeWidget;
class Prompts;
class ShellRoutines;
struct MainControls;

// frmArchive, "Telvio Archive": the archived meters, each meter's items newest first, the audit
// trail of what is chosen, and Show, which puts an item (or a meter's records of a period) into
// the workspace as fresh data would be. It never talks to the meter.
class ArchiveWindow : public QDialog {
    Q_OBJECT
public:
    ArchiveWindow(ArchiveRunner& archive, WorkspaceModel& workspace, const MainControls& controls,
                  ShellRoutines& shell, Prompts& prompts, QWidget* parent);

    // The display kind an item of that archive kind is shown as.
    static WorkspaceModel::Kind displayKind(const QString& archiveKind);

private:
    void fillMeters();
    void fillItems();
    void fillAudit();
    void cmdShow_Click();
    void cmdAddNote_Click();
    void cmdVerify_Click();
    qint64 chosenMeter() const;
    qint64 chosenItem() const;
    // A look-up on the archive's thread: query(reader, error) gives an optional result. nullopt
    // after telling why.
    template <class Query> auto look(Query&& query);
    void report(const QString& error);

    ArchiveRunner& archive_;
    WorkspaceModel& workspace_;
    const MainControls& controls_;
    ShellRoutines& shell_;
    Prompts& prompts_;
    QTreeWidget* lstMeters_ = nullptr;
    QTreeWidget* lstItems_ = nullptr;
    QTreeWidget* lstAudit_ = nullptr;
    QCheckBox* chkPeriod_ = nullptr;
    QDateEdit* dtpFrom_ = nullptr;
    QDateEdit* dtpTo_ = nullptr;
    QLabel* lblVerify_ = nullptr;
    QList<ArchiveReader::Meter> meters_;
    QList<ArchiveReader::Item> items_;
};
