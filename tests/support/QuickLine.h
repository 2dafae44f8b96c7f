#pragma once

#include "TestClock.h"
#include "core/link/QtSerialLine.h"

#include <algorithm>
#include <chrono>
#include <thread>

// A serial line that lets the test clock jump over the rest of a time-out once the line has been
// quiet for a moment, so drains and silent meters cost milliseconds.
struct QuickLine : QtSerialLine {
    TestClock& clock;
    // How long the meter seems to take over each command, and over each byte it sends.
    double secondsPerWrite = 0, secondsPerRead = 0;
    // Real wait for a drain's or a detection poll's time-out (0.15 s or less).
    int patienceMs = 20;
    // Real time given to the meter after each write, so its reply is waiting before the first
    // read.
    int realPauseAfterWriteMs = 0;
    explicit QuickLine(TestClock& c) : clock(c) {}
    qint32 write(const QByteArray& bytes) override {
        clock.advance(secondsPerWrite);
        const qint32 written = QtSerialLine::write(bytes);
        if (realPauseAfterWriteMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(realPauseAfterWriteMs));
        return written;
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
