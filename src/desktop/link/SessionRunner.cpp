/*
 * Keeps the meter session on its own thread: the constructor creates the session and moves it and
 * the line there, and the destructor deletes the session on that thread and returns the line. run
 * wraps each operation with a nesting count and an exception guard, emitting idle when the
 * outermost ends.
 */
#include "desktop/link/SessionRunner.h"

#include "core/link/SerialLine.h"
#include "desktop/link/ThreadCall.h"

SessionRunner::SessionRunner(SerialLine& line, Clock& clock, Prompts& prompts, QObject& window)
    : QObject(&window), line_(line), prompts_(prompts, window) {
    thread_.setObjectName(QStringLiteral("meter session"));
    session_ = new MeterSession(line, clock, prompts_);
    line.moveToThread(&thread_);
    session_->moveToThread(&thread_);
    thread_.start();
}

SessionRunner::~SessionRunner() {
    // The session goes on its own thread; the line comes back to the window's thread, whose
    // owner closes it.
    QThread* home = thread();
    // Blocking, so the session is deleted and the line moved back before the thread is quit.
    QMetaObject::invokeMethod(
        session_,
        [this, home] {
            delete session_;
            line_.moveToThread(home);
        },
        Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void SessionRunner::run(const std::function<void()>& operation, Input input) {
    // Counts nested calls, made from the event loop while another call waits; idle fires only when
    // all have ended.
    ++depth_;
    ThreadCall::run(
        *session_,
        [&] {
            try {
                operation();
            } catch (const std::exception& e) {
                qWarning("meter session: %s", e.what());
                // Failing the exchange leaves call() without a result, so it returns one marked
                // LinkFailed.
                session_->exchange().fail();
            }
        },
        input == Input::Allowed);
    if (--depth_ == 0)
        emit idle();
}
