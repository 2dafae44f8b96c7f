/*
 * Lets the user choose whether the archive is on this computer or on a server, and test a server
 * connection first. A test opens an ArchiveDatabase on a worker thread. Its finished handler, on
 * the dialog's thread, calls tested, which may ask for a password once and start the test again.
 * OK writes the place to the settings and gives the runner the server in use.
 */
#include "desktop/archive/ArchiveSetupDialog.h"

#include "core/archive/ArchiveDatabase.h"
#include "core/settings/Settings.h"
#include "desktop/archive/ArchiveRunner.h"
#include "desktop/shell/PlatformDialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

ArchiveSetupDialog::ArchiveSetupDialog(ArchiveRunner& archive, PlatformDialogs& dialogs,
                                       QWidget* parent)
    : QDialog(parent), archive_(archive), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmArchiveSetup"));
    setWindowTitle(QStringLiteral("Archive"));
    auto* layout = new QVBoxLayout(this);
    optComputer_ = new QRadioButton(QStringLiteral("On this computer"), this);
    optComputer_->setObjectName(QStringLiteral("optComputer"));
    optServer_ = new QRadioButton(QStringLiteral("On a server"), this);
    optServer_->setObjectName(QStringLiteral("optServer"));
    txtServer_ = new QLineEdit(this);
    txtServer_->setObjectName(QStringLiteral("txtServer"));
    txtServer_->setPlaceholderText(QStringLiteral("postgresql://user@host:5432/telvio"));
    txtServer_->setToolTip(QStringLiteral(
        "A PostgreSQL connection: postgresql://user@host:5432/telvio, or service=NAME from "
        "pg_service.conf.  The password comes from ~/.pgpass, or is asked once."));
    txtServer_->setMinimumWidth(360);
    cmdTest_ = new QPushButton(QStringLiteral("Test connection"), this);
    cmdTest_->setObjectName(QStringLiteral("cmdTest"));
    lblTest_ = new QLabel(this);
    lblTest_->setObjectName(QStringLiteral("lblTest"));
    lblTest_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    QPushButton* cancel =
        buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QWidget* w : std::initializer_list<QWidget*>{optComputer_, optServer_, txtServer_,
                                                      cmdTest_, lblTest_, buttons})
        layout->addWidget(w);

    const Settings::ArchivePlace place = Settings::ArchiveLocation();
    (place.onServer ? optServer_ : optComputer_)->setChecked(true);
    txtServer_->setText(place.server);
    connect(optServer_, &QRadioButton::toggled, this, &ArchiveSetupDialog::updateControls);
    connect(txtServer_, &QLineEdit::textChanged, this, &ArchiveSetupDialog::updateControls);
    connect(cmdTest_, &QPushButton::clicked, this, &ArchiveSetupDialog::cmdTest_Click);
    connect(ok, &QPushButton::clicked, this, &ArchiveSetupDialog::cmdOK_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Run once so the field and the button match the loaded choice before any signal fires.
    updateControls();
}

ArchiveSetupDialog::~ArchiveSetupDialog() {
    // A test under way ends by itself, within the connection's time-out.
    if (test_)
        test_->wait();
}

void ArchiveSetupDialog::updateControls() {
    const bool server = optServer_->isChecked();
    txtServer_->setEnabled(server);
    // The button stays off while test_ is set or the field is blank, so no second test starts
    // through it while one runs.
    cmdTest_->setEnabled(server && !test_ && !txtServer_->text().trimmed().isEmpty());
}

void ArchiveSetupDialog::cmdTest_Click() {
    // A click clears asked_, so each test started by hand may ask for the password once.
    asked_ = false;
    startTest(txtServer_->text().trimmed(), archive_.password());
}

void ArchiveSetupDialog::startTest(const QString& connection, const QString& password) {
    lblTest_->setText(QStringLiteral("Connecting..."));
    // Shared pointers let the worker write the results and the finished handler read them after
    // the worker's lambda is gone.
    auto connected = std::make_shared<bool>(false);
    auto answer = std::make_shared<QString>();
    // On a thread of its own: a server behind a cut network takes its time-out to say nothing.
    test_.reset(QThread::create([connection, password, connected, answer] {
        ArchiveDatabase db;
        QString error;
        *connected = db.openServer(connection, error, password);
        *answer = *connected ? db.describe() : error;
    }));
    // The handler runs on the dialog's thread. wait makes sure the thread has ended before test_
    // deletes it. test_ is cleared before tested, so a retry with a password can create a new
    // thread.
    connect(test_.get(), &QThread::finished, this, [=, this] {
        test_->wait();
        test_.reset();
        tested(connection, *connected, *answer, password);
    });
    test_->start();
    updateControls();
}

void ArchiveSetupDialog::tested(const QString& connection, bool connected, const QString& answer,
                                const QString& password) {
    // Example: the first failure that asks for a password opens the prompt and retries with what
    // was typed. A retry that fails the same way, or a cancelled prompt, shows the failure.
    if (!connected && ArchiveDatabase::wantsPassword(answer) && !asked_) {
        asked_ = true;
        if (const auto typed = dialogs_.askPassword(
                this, QStringLiteral("Password for the archive server %1:").arg(connection))) {
            startTest(connection, *typed);
            return;
        }
    }
    // Only a password that connected goes to the runner, which keeps it for the rest of this run.
    if (connected && !password.isEmpty())
        archive_.setPassword(password);
    lblTest_->setText(connected ? QStringLiteral("Connected: ") + answer
                                : QStringLiteral("Not connected: ") + answer.simplified());
    updateControls();
}

void ArchiveSetupDialog::cmdOK_Click() {
    Settings::ArchivePlace place;
    // With a blank field the place is saved as this computer and the runner gets an empty
    // connection.
    place.onServer = optServer_->isChecked() && !txtServer_->text().trimmed().isEmpty();
    place.server = txtServer_->text().trimmed();
    Settings::SetArchiveLocation(place);
    archive_.setServer(place.serverInUse());
    accept();
}
