/*
 * Shows why a port could not be opened and asks what to do next. kindOf turns the probe outcome
 * into one of three kinds, which sets both the dialog's object name and its message. Each button
 * records choice_ and closes the dialog; since choice_ starts as Cancel, closing it by Escape or
 * the title bar also reports Cancel.
 */
#include "desktop/link/PortErrorDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Static, so the text for a kind can be built without a dialog.
QString PortErrorDialog::messageText(Kind kind, const QString& portName) {
    if (kind == Kind::NotPermitted)
        return QStringLiteral("Serial port ") + portName +
               QStringLiteral(" cannot be opened: permission denied.  Add your user to the "
                              "dialout group, then log in again, or go to setup and select an "
                              "alternative serial port.");
    if (kind == Kind::InUse)
        return QStringLiteral("Serial port ") + portName +
               QStringLiteral(" is in use.  Exit the program that is accessing this port, or go to "
                              "setup and select alternative serial port.");
    return QStringLiteral("Serial port ") + portName +
           QStringLiteral(" cannot be found.  Please go to setup and select an alternative serial "
                          "port.");
}

// Outcomes where the port was opened or found present (Opened, InUse, Present) mean the session's
// own open failed on an existing port, so they are reported as in use; every other outcome reports
// the port unavailable.
PortErrorDialog::Kind PortErrorDialog::kindOf(PortProbe::Outcome probed) {
    switch (probed) {
    case PortProbe::Outcome::NotPermitted:
        return Kind::NotPermitted;
    case PortProbe::Outcome::Opened:
    case PortProbe::Outcome::InUse:
    case PortProbe::Outcome::Present:
        return Kind::InUse;
    default:
        return Kind::Unavailable;
    }
}

PortErrorDialog::PortErrorDialog(Kind kind, const QString& portName, QWidget* parent)
    : QDialog(parent) {
    setObjectName(kind == Kind::InUse          ? QStringLiteral("frmSerialPortInUse")
                  : kind == Kind::NotPermitted ? QStringLiteral("frmSerialPortNotPermitted")
                                               : QStringLiteral("frmSerialPortUnavailable"));
    setWindowTitle(QString());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    // The style's standard warning icon, drawn at 32 by 32 pixels.
    image->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto* message = new QLabel(messageText(kind, portName), this);
    message->setObjectName(QStringLiteral("lblMessage"));
    message->setWordWrap(true);
    row->addWidget(image);
    // Stretch factor 1 gives the wrapped message all the width the icon does not take.
    row->addWidget(message, 1);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* retry = new QPushButton(QStringLiteral("&Retry"), this);
    auto* setup = new QPushButton(QStringLiteral("&Setup"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    retry->setObjectName(QStringLiteral("cmdRetry"));
    setup->setObjectName(QStringLiteral("cmdSetup"));
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    // Enter chooses Retry.
    retry->setDefault(true);
    for (QPushButton* b : {retry, setup, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Retry and Setup both accept, so callers tell them apart by choice(), not by the result of
    // exec().
    connect(retry, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Retry;
        accept();
    });
    connect(setup, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Setup;
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        choice_ = Choice::Cancel;
        reject();
    });
}
