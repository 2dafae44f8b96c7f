#pragma once

#include "core/Prompts.h"

#include <QObject>

// Asks a person on the thread of `home` (the window's thread) whatever thread the question comes
// from: a session on a thread of its own waits for the answer, as it would for a message box of
// its own. On home's own thread the question goes straight through.
class CrossThreadPrompts : public Prompts {
public:
    CrossThreadPrompts(Prompts& target, QObject& home) : target_(target), home_(home) {}

    Answer show(const QString& text, Icon icon, Buttons buttons, bool systemModal) override;

private:
    Prompts& target_;
    QObject& home_;
};
