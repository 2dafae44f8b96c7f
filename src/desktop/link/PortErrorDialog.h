#pragma once

#include "core/link/PortProbe.h"

#include <QDialog>

// frmSerialPortInUse, frmSerialPortUnavailable and frmSerialPortNotPermitted (the user may not
// open the device): the port could not be opened.
class PortErrorDialog : public QDialog {
    Q_OBJECT
public:
    enum class Kind { InUse, Unavailable, NotPermitted };
    // Which dialog a failed open of a port with this probe outcome brings.
    static Kind kindOf(PortProbe::Outcome probed);
    enum class Choice { Retry, Setup, Cancel };
    PortErrorDialog(Kind kind, const QString& portName, QWidget* parent);
    Choice choice() const { return choice_; }
    static QString messageText(Kind kind, const QString& portName);

private:
    Choice choice_ = Choice::Cancel;
};
