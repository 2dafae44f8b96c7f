#pragma once

#include "TestClock.h"
#include "core/link/QtSerialLine.h"

#include <algorithm>

// A serial line that lets the test clock jump over the rest of a time-out once the line has been
// quiet for a moment, so drains and silent meters cost milliseconds.
struct QuickLine : QtSerialLine {
    TestClock& clock;
    // How long the meter seems to take over each command, and over each byte it sends.
    double secondsPerWrite = 0, secondsPerRead = 0;
    // Real wait for a drain's or a detection poll's time-out (0.15 s or less).
    int patienceMs = 20;
    explicit QuickLine(TestClock& c) : clock(c) {}
    qint32 write(const QByteArray& bytes) override {
        clock.advance(secondsPerWrite);
        return QtSerialLine::write(bytes);
    }
    int readByte() override {
        clock.advance(secondsPerRead);
        return QtSerialLine::readByte();
    }
    bool waitForByte(int ms) override {
        const int real = std::min(ms, ms > 150 ? 300 : patienceMs);
        const bool byte = QtSerialLine::waitForByte(real);
        clock.advance(byte ? 0 : (ms - real) / 1000.0);
        return byte;
    }
};
