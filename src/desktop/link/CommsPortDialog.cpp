/*
 * Builds the modal port and speed dialog: an editable combo of ports, each shown by its label with
 * the port's name as item data, and an editable combo of baud rates. FillPortList fills the ports
 * from PortList and selects the configured one, and a one-second timer calls refreshPortList,
 * which refills only when the set of present devices has changed. cmdOK_Click checks both fields
 * and stores them in port_ and baud_ before accepting, so chosenPort and chosenBaud hold a choice
 * only after the dialog was accepted.
 */
#include "desktop/link/CommsPortDialog.h"

#include "core/Prompts.h"
#include "core/link/PortList.h"
#include "core/link/PortNames.h"
#include "core/link/PortProbe.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

// The offered rates; since the combo is editable, any other typed rate is still taken if
// cmdOK_Click accepts it.
QStringList CommsPortDialog::speeds() {
    return {QStringLiteral("1200"), QStringLiteral("4800"), QStringLiteral("9600"),
            QStringLiteral("19200"), QStringLiteral("38400")};
}

CommsPortDialog::CommsPortDialog(const QString& portName, qint32 baudRate, Prompts& prompts,
                                 const QString& byIdFolder, QWidget* parent)
    : QDialog(parent), prompts_(prompts), byIdFolder_(byIdFolder) {
    setObjectName(QStringLiteral("frmCommsPort"));
    setWindowTitle(QStringLiteral("  Configure  Communications  Port"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto addNote = [&](const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), this);
        l->setWordWrap(true);
        layout->addWidget(l);
    };
    layout->addWidget(new QLabel(QStringLiteral("Serial port"), this));
    cboCom_ = new QComboBox(this);
    cboCom_->setObjectName(QStringLiteral("cboCom"));
    cboCom_->setEditable(true);
    layout->addWidget(cboCom_);
    addNote("*   Select  the  port  your  instrument  is  connected  to.");
    layout->addWidget(new QLabel(QStringLiteral("Baud rate"), this));
    cboBaud_ = new QComboBox(this);
    cboBaud_->setObjectName(QStringLiteral("cboBaud"));
    cboBaud_->setEditable(true);
    layout->addWidget(cboBaud_);
    addNote("*   Your  meter  MUST  be  set  to  the  same  baud  rate.");
    addNote("*   Select  the  fastest  baud  rate your  instrument  supports.");
    addNote("*   Select  a  slower  baud  rate  if  you  experience  problems.");
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CommsPortDialog::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Filling the list here records present_, the device set that the first timer tick compares
    // against.
    FillPortList(portName);
    cboBaud_->addItems(speeds());
    // Adapters plugged in or pulled out while the dialog is open show up within a second.
    auto* poll = new QTimer(this);
    poll->setObjectName(QStringLiteral("tmrPortList"));
    poll->setInterval(1000);
    connect(poll, &QTimer::timeout, this, &CommsPortDialog::refreshPortList);
    poll->start();
    // On an editable combo this sets the edit text, so a stored rate that is not in speeds(), such
    // as 57600, still shows.
    cboBaud_->setCurrentText(QString::number(baudRate));
}

void CommsPortDialog::FillPortList(const QString& portName) {
    // The baseline for refreshPortList; the list is rebuilt only when this set changes.
    present_ = PortList::presentDevices(byIdFolder_);
    QList<PortEntry> ports = PortList::existingPorts(byIdFolder_);
    // A configured port the system does not enumerate (a USB adapter under another name, a
    // pseudo-terminal) stays offered when it exists.
    const QString device = PortNames::devicePathOf(portName);
    // A port matches the configured one by its name or by its device path, so either form of a
    // stored port finds its entry.
    const auto configured = [&](const PortEntry& p) {
        return p.name == portName || p.devicePath == device;
    };
    // An empty stored name is never appended; the appended entry has no description.
    if (!portName.isEmpty() && std::none_of(ports.cbegin(), ports.cend(), configured) &&
        PortProbe::comPortExists(portName))
        ports.append({portName, device, QString()});
    cboCom_->clear();
    for (const PortEntry& port : ports)
        cboCom_->addItem(port.label(), port.name);
    // Defaults to the first port; with no ports the index stays -1 and only typed text can be
    // chosen.
    if (cboCom_->count() > 0)
        cboCom_->setCurrentIndex(0);
    // The stored name itself, else the entry for its device (a stored "ttyUSB0" finds the
    // adapter's stable name).
    int stored = cboCom_->findData(portName);
    for (int i = 0; stored < 0 && i < ports.size(); ++i)
        if (configured(ports.at(i)))
            stored = i;
    if (stored >= 0)
        cboCom_->setCurrentIndex(stored);
}

// The item's name is used only while the edit text still equals that item's label; if the user
// edited the shown text, the trimmed typed text is returned instead, and with an empty combo
// (index -1) it is always the typed text.
QString CommsPortDialog::chosenName() const {
    const int i = cboCom_->currentIndex();
    const QString text = cboCom_->currentText().trimmed();
    if (i >= 0 && text == cboCom_->itemText(i))
        return cboCom_->itemData(i).toString();
    return text;
}

// With no device change nothing is rebuilt, so the tick never disturbs what the user is typing.
void CommsPortDialog::refreshPortList() {
    if (PortList::presentDevices(byIdFolder_) == present_)
        return;
    // Keep what the user chose or typed; a chosen adapter that was pulled out gives way to the
    // first port, as when the dialog opens.
    const QString choice = chosenName();
    const int index = cboCom_->currentIndex();
    // Typed means the text is not the current entry's name; FillPortList clears the combo, so such
    // text is put back afterwards, while a chosen entry that vanished leaves the first port
    // selected.
    const bool typed =
        !choice.isEmpty() && (index < 0 || choice != cboCom_->itemData(index).toString());
    FillPortList(choice);
    if (typed)
        cboCom_->setEditText(choice);
}

void CommsPortDialog::cmdOK_Click() {
    const QString port = chosenName();
    bool ok = false;
    // Parsed as 64-bit so an out-of-range value such as 3000000000 is rejected instead of
    // wrapping; "abc", "0" and "-9600" fail as well.
    const qlonglong baud = cboBaud_->currentText().trimmed().toLongLong(&ok);
    if (!ok || baud <= 0 || baud > std::numeric_limits<qint32>::max()) {
        prompts_.show(
            QStringLiteral("The  baud  rate  must  be  a  whole  number,  for  example  9600."),
            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        cboBaud_->setFocus();
        return;
    }
    // The rate is checked first, so when both fields are wrong only the rate message shows.
    if (!PortNames::isUsableName(port)) {
        prompts_.show(
            QStringLiteral("Please  enter  a  serial  port  name  such  as  COM1  or  ttyUSB0."),
            Prompts::Icon::Exclamation, Prompts::Buttons::Ok);
        cboCom_->setFocus();
        return;
    }
    // port_ and baud_ change only here, after both checks pass.
    port_ = port;
    baud_ = static_cast<qint32>(baud);
    accept();
}
