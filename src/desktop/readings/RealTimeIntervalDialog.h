#pragma once

#include <QDialog>

class Prompts;
struct AppState;
class QLabel;
class QLineEdit;
class QPushButton;

// frmRealTimeInterval: asks for the real-time interval in whole seconds and validates it.
class RealTimeIntervalDialog : public QDialog {
    Q_OBJECT
public:
    // The interval rule reads the link speed and model from state; its messages go to prompts.
    RealTimeIntervalDialog(const AppState& state, Prompts& prompts, QWidget* parent);

    // The accepted interval (valid after exec() returned Accepted).
    int seconds() const { return seconds_; }

    // cmdOK: accepts a valid entry, otherwise explains and keeps the dialog open.
    void ProcessUserInput();
    void SelectIntervalText();

protected:
    void showEvent(QShowEvent* event) override;

private:
    const AppState& s_;
    Prompts& prompts_;
    QLabel* Label1 = nullptr;
    QLineEdit* txtLogInterval = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    int seconds_ = 0;
};
