/*
 * Passes a prompt to the target on home's thread, blocking any other calling thread until the
 * answer comes back.
 */
#include "core/session/CrossThreadPrompts.h"

#include <QThread>

Prompts::Answer CrossThreadPrompts::show(const QString& text, Icon icon, Buttons buttons,
                                         bool systemModal) {
    if (QThread::currentThread() == home_.thread())
        return target_.show(text, icon, buttons, systemModal);
    // This declined answer is returned if the queued call never runs.
    Answer answer = declined(buttons);
    QMetaObject::invokeMethod(
        &home_, [&] { answer = target_.show(text, icon, buttons, systemModal); },
        Qt::BlockingQueuedConnection);
    return answer;
}
