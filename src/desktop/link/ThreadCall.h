#pragma once

#include <QObject>
#include <functional>

// Runs an operation on the thread of another object and returns once it has run. Meanwhile the
// caller's event loop goes on (the window repaints, moves and resizes, its timers tick); user
// input waits until the operation is over unless it is allowed.
namespace ThreadCall {

void run(QObject& target, const std::function<void()>& operation, bool allowUserInput);

} // namespace ThreadCall
