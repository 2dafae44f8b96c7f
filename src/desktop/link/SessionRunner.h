#pragma once

#include "core/session/CrossThreadPrompts.h"
#include "core/session/MeterSession.h"

#include <QEventLoop>
#include <QObject>
#include <QThread>
#include <optional>
#include <type_traits>

class Clock;
class Prompts;
class SerialLine;

// The window's meter session, on a thread of its own, so the window repaints, moves and resizes
// while the session waits for the meter. call() runs one operation there and returns its
// result; meanwhile the window's event loop runs without user input (a click waits until the
// operation is over, as it always has), or with it where only Stop can be pressed. Questions
// the session asks come back to the window's thread as message boxes.
class SessionRunner : public QObject {
    Q_OBJECT
public:
    SessionRunner(SerialLine& line, Clock& clock, Prompts& prompts, QObject& window);
    ~SessionRunner() override;

    // For connecting to its signals and for requestStop(); its operations go through call().
    MeterSession& session() { return *session_; }
    // True while an operation runs; timer ticks that find it set try again later.
    bool busy() const { return depth_ > 0; }

    enum class Input { Held, Allowed };
    // An operation that throws (out of memory, say) fails the session's link and gives the
    // result of a failed link, so the window shows the link dialog instead of waiting for good.
    template <class F> auto call(F&& operation, Input input = Input::Held) {
        using Result = std::invoke_result_t<F, MeterSession&>;
        if constexpr (std::is_void_v<Result>) {
            run([&] { operation(*session_); }, input);
        } else {
            std::optional<Result> result;
            run([&] { result.emplace(operation(*session_)); }, input);
            if (!result) {
                result.emplace();
                if constexpr (requires { result->error = MeterSession::Error::LinkFailed; })
                    result->error = MeterSession::Error::LinkFailed;
            }
            return std::move(*result);
        }
    }

signals:
    // The last operation of a nest of them has ended.
    void idle();

private:
    void run(const std::function<void()>& operation, Input input);

    QThread thread_;
    SerialLine& line_;
    CrossThreadPrompts prompts_;
    MeterSession* session_ = nullptr;
    int depth_ = 0;
};
