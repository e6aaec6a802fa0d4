#pragma once
// A screen reader hears each key before the program acts on it, and takes the keys of its
// own commands (Orca's Where Am I is the keypad's Enter): every key from the window system
// is held until the reader has answered for it, then delivered, or dropped when the reader
// took it. The desktop's accessibility bridge of the toolkit (Qt 6.4) asks the same, but
// gives up on an answer after 100 ms: it then delivers every key it holds at once, the
// reader's own keys too, and pairs the answers that come later with the wrong keys, which
// drops a key of the user's or delivers one before the reader has heard it. Here each
// answer decides its own key, the keys keep their order, and the reader is waited for as
// long as it takes to work through a flood of news, within a bound.
#include <QAccessible>
#include <functional>

class QEvent;
class QKeyEvent;
class QObject;

// How long a key waits for the reader's answer before the program takes it.
inline constexpr int kKeyAnswerWaitMs = 1000;

// Whom a key is reported to, and how the answer comes back.
class TKeyListeners {
  public:
    virtual ~TKeyListeners() = default;
    // Whether anyone can be asked now.
    virtual bool Listening() = 0;
    // Reports the key; `answer` is called once, later, on the GUI thread, with whether the
    // listener took the key (false too when no answer came within kKeyAnswerWaitMs).
    virtual void Ask(const QKeyEvent& key, std::function<void(bool taken)> answer) = 0;
};

// For the application object, before anything else sees the event: whether it holds the
// event, a key from the window system, for the screen reader's answer. Holds nothing while
// no assistive technology is on or no listener can be asked (the toolkit's bridge then
// does as it does).
bool HoldKeyForScreenReader(QObject* receiver, QEvent* event);

// The listeners asked instead of the desktop's registry, for tests; nullptr puts the
// desktop's back.
void SetKeyListeners(TKeyListeners* listeners);
