#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class Prompts;

// frmCommsPort: which port and which speed. Ports are offered by a short description; a typed
// name or path is taken as it is. Typed text that is not usable keeps it open.
class CommsPortDialog : public QDialog {
    Q_OBJECT
public:
    // byIdFolder: where the system keeps the adapters' stable names.
    CommsPortDialog(const QString& portName, qint32 baudRate, Prompts& prompts,
                    const QString& byIdFolder, QWidget* parent);

    QString chosenPort() const { return port_; }
    qint32 chosenBaud() const { return baud_; }

    static QStringList speeds();

private:
    void FillPortList(const QString& portName);
    void cmdOK_Click();
    // The name of the chosen entry, or the text typed.
    QString chosenName() const;
    void refreshPortList();

    Prompts& prompts_;
    QString byIdFolder_;
    QStringList present_;
    QComboBox* cboCom_ = nullptr;
    QComboBox* cboBaud_ = nullptr;
    QString port_;
    qint32 baud_ = 0;
};
