#pragma once

#include <QString>
#include <QStringList>

// What the window shows and the settings it holds. Owned by the main window, so each test can
// start from a fresh one. Field names follow the rest of the code. The meter's identity here is
// the window's copy of what its session last told it.
struct AppState {
    // Serial link.
    QString portName;
    QString portDevicePath;
    qint32 baudRate = 0;

    // Instrument identity and capabilities.
    QString modelCode;
    QString serialNumber;
    QString firmwareVersion;
    qint32 numLogged = 0;
    QString replyTail;
    QString capabilityText;
    bool percentFormat = false;
    bool hasLog = false;
    bool hasGLP = false;
    bool canAutoLog = false;
    bool canStir = false;
    bool isK5Family = false;
    bool hasMaxMin = false;

    // Readings and continuous operations.
    QString dataLine;
    QString headerText;
    QString positionText;
    int logColumnStart = 0;
    int logColumnWidth = 0;
    bool logColumnKnown = false; // real-time lines of percent meters number their Log# column
    double runStartTime = 0;     // monotonic clock seconds
    int lineCount = 0;
    int readingNumber = 0;
    bool runActive = false;

    // Workspace (its text, kind and saved flag are the WorkspaceModel's).
    int findTextLength = 0;
    qint32 findStart = 0;

    // Help topics of the help window opened last.
    QStringList helpTopics;

    // Settings held in memory.
    double logInterval = 0;
    qint16 convertAsterisks = 0;
    qint16 convertMsToUs = 0;
    qint16 convertPpkToPpm = 0;
    QString catalogDrive;
    // The settings file could not be parsed when it was loaded; the next save moves it aside.
    bool settingsFileBroken = false;
};
