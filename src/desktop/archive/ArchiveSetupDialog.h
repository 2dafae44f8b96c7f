#pragma once

#include <QDialog>
#include <QThread>
#include <memory>

class ArchiveRunner;
class PlatformDialogs;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// frmArchiveSetup, "Archive": where the readings are archived, on this computer (the default)
// or on the lab's PostgreSQL server, given as a libpq connection string or URL. The password is
// never kept: it comes from ~/.pgpass or PGPASSFILE, or is asked once per run of the program.
// "Test connection" says in one line what the server answered, without holding the window.
class ArchiveSetupDialog : public QDialog {
    Q_OBJECT
public:
    ArchiveSetupDialog(ArchiveRunner& archive, PlatformDialogs& dialogs, QWidget* parent);
    ~ArchiveSetupDialog() override;

private:
    void cmdTest_Click();
    void startTest(const QString& connection, const QString& password);
    void cmdOK_Click();
    void tested(const QString& connection, bool connected, const QString& answer,
                const QString& password);
    void updateControls();

    ArchiveRunner& archive_;
    PlatformDialogs& dialogs_;
    QRadioButton* optComputer_ = nullptr;
    QRadioButton* optServer_ = nullptr;
    QLineEdit* txtServer_ = nullptr;
    QPushButton* cmdTest_ = nullptr;
    QLabel* lblTest_ = nullptr;
    std::unique_ptr<QThread> test_;
    bool asked_ = false; // the password was asked for in this test
};
