#pragma once

#include "DialogDriver.h"
#include "QuickLine.h"
#include "WindowFixture.h"
#include "desktop/instrument/InstrumentCommands.h"
#include "desktop/link/Connection.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// The window fixture on a serial line that lets the test clock jump over the rest of a time-out
// once the line has been quiet for a moment, so drains and silent meters cost milliseconds.
struct QuickWindow : WindowFixture {
    QuickLine line{clock};

    // The window goes while the line it uses is still there.
    ~QuickWindow() { window.reset(); }
    // The window on this line, started; detection polls then follow each other at once.
    void begin() {
        window = std::make_unique<MainWindow>(MainWindowServices{&prompts, &clock, &line, dialogs});
        window->endProgram = [] {};
        window->connection().setDetectInterval(1);
        window->start();
    }
    void query() { window->instrument().QueryStatus(); }
    bool open(const QString& profile) {
        return startMeter(profile) &&
               (begin(), waitUntil([this] { return !state().modelCode.isEmpty(); }));
    }
};
