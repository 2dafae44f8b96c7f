/*
 * Builds the interval dialog in code. The field starts with the current logInterval; OK runs
 * ProcessUserInput and Cancel rejects. ProcessUserInput passes the text, the baud rate and the
 * model code to IntervalRule::check. A rejected entry shows the rule's message and selects the
 * text again with the dialog still open; an accepted one stores the seconds and closes the dialog
 * as Accepted.
 */
#include "desktop/readings/RealTimeIntervalDialog.h"

#include "core/Prompts.h"
#include "core/readings/IntervalRule.h"
#include "core/settings/AppState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RealTimeIntervalDialog::RealTimeIntervalDialog(const AppState& state, Prompts& prompts,
                                               QWidget* parent)
    : QDialog(parent), s_(state), prompts_(prompts) {
    // Each control gets its form name, so it can be found by name with findChild.
    setObjectName(QStringLiteral("frmRealTimeInterval"));
    setWindowTitle(QString());
    setModal(true);

    Label1 = new QLabel(QStringLiteral("Please  enter  desired  log  interval  (seconds)"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtLogInterval = new QLineEdit(QString::number(state.logInterval), this);
    txtLogInterval->setObjectName(QStringLiteral("txtLogInterval"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is also pressed by Enter in the field.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtLogInterval);
    layout->addLayout(buttons);

    connect(cmdOK, &QPushButton::clicked, this, &RealTimeIntervalDialog::ProcessUserInput);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The text is selected after the base class has shown the dialog, so typing replaces the whole old
// value.
void RealTimeIntervalDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    SelectIntervalText();
}

void RealTimeIntervalDialog::SelectIntervalText() {
    txtLogInterval->selectAll();
    txtLogInterval->setFocus();
}

void RealTimeIntervalDialog::ProcessUserInput() {
    const IntervalRule::Result r =
        IntervalRule::check(txtLogInterval->text(), s_.baudRate, s_.modelCode);
    if (!r.accepted) {
        prompts_.show(r.message, Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        SelectIntervalText();
        return;
    }
    // Set only here, so seconds() stays 0 unless an entry was accepted.
    seconds_ = r.seconds;
    accept();
}
