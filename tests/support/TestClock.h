#pragma once

#include "core/settings/SystemClock.h"

#include <atomic>

// The real clock plus an offset a test can move forward, so waits still end (time passes) while
// long intervals and midnight are reached without sleeping. The session's thread moves it too.
class TestClock : public Clock {
public:
    double nowSeconds() const override { return real_.nowSeconds() + offset_.load(); }
    QDateTime wallNow() const override {
        return real_.wallNow().addMSecs(qint64(offset_.load() * 1000)).addSecs(wallShift_);
    }
    void advance(double seconds) {
        double now = offset_.load();
        while (!offset_.compare_exchange_weak(now, now + seconds)) {
        }
    }
    // Shifts only the wall clock (e.g. to a moment before midnight).
    void setWallShift(qint64 seconds) { wallShift_ = seconds; }

private:
    SystemClock real_;
    std::atomic<double> offset_{0};
    std::atomic<qint64> wallShift_{0};
};
