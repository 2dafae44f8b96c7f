/*
 * Redirects QSettings' user-scope paths and the HOME, documents and data-folder variables to a
 * temporary folder when constructed, and puts the saved variables back when destroyed. Keys are
 * read and written under the Settings group of the Telvio store, while the first-run flag sits in
 * a separate store named after the running executable.
 */
#include "TestSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
// For a test binary at /build/shell_test this gives shell_test.
QString firstRunApplication() {
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}
} // namespace

TestSettings::TestSettings()
    : oldHome_(qgetenv("HOME")), oldFolders_{{"XDG_DOCUMENTS_DIR", qgetenv("XDG_DOCUMENTS_DIR")},
                                             {"XDG_DATA_HOME", qgetenv("XDG_DATA_HOME")}} {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_.filePath("config"));
    // Both formats point at the same folder, so a store opened in either format lands inside it.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.filePath("config"));
    QDir(dir_.path()).mkpath(QStringLiteral("home/Documents"));
    qputenv("HOME", dir_.filePath("home").toLocal8Bit());
    qputenv("XDG_DOCUMENTS_DIR", dir_.filePath("home/Documents").toLocal8Bit());
    qputenv("XDG_DATA_HOME", dir_.filePath("home/.local/share").toLocal8Bit());
}

TestSettings::~TestSettings() {
    qputenv("HOME", oldHome_);
    // The folders were this test's: later programs must not write into them.
    for (const auto& [name, value] : oldFolders_) {
        // A null value means the variable was unset at construction, so it is removed rather than
        // set to an empty string.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

void TestSettings::set(const QString& key, const QString& value) {
    QSettings s(QStringLiteral("Telvio"), QStringLiteral("Telvio"));
    s.setValue(QStringLiteral("Settings/") + key, value);
}

QString TestSettings::value(const QString& key) const {
    QSettings s(QStringLiteral("Telvio"), QStringLiteral("Telvio"));
    return s.value(QStringLiteral("Settings/") + key).toString();
}

void TestSettings::markFirstRunDone() {
    QSettings s(QStringLiteral("Telvio"), firstRunApplication());
    s.setValue(QStringLiteral("Settings/FirstRun"), QStringLiteral("False"));
}

void TestSettings::clearFirstRun() {
    QSettings s(QStringLiteral("Telvio"), firstRunApplication());
    s.remove(QStringLiteral("Settings/FirstRun"));
}

QString TestSettings::firstRunValue() const {
    QSettings s(QStringLiteral("Telvio"), firstRunApplication());
    return s.value(QStringLiteral("Settings/FirstRun")).toString();
}
