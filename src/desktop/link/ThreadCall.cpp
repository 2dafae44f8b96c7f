#include "desktop/link/ThreadCall.h"

#include <QEventLoop>
#include <QSemaphore>

namespace ThreadCall {

void run(QObject& target, const std::function<void()>& operation, bool allowUserInput) {
    QEventLoop loop;
    QSemaphore done;
    QMetaObject::invokeMethod(&target, [&] {
        operation();
        // The loop is told first: once done is released, this thread touches nothing of the
        // caller's.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        done.release();
    });
    loop.exec(allowUserInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // Normally at once. Once the application is quitting, event loops return without waiting,
    // and the operation is waited for here.
    done.acquire();
}

} // namespace ThreadCall
