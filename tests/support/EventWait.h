#pragma once
// Bounded waits for GUI tests: the application handles its messages, sleeping while none
// is waiting, until a condition holds or the limit passes. A ticker looks at the condition
// and ends the wait when it holds, so conditions that change off the message loop (the
// scripted server's counts) are seen too, and a timer ends it at the limit.
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/ui/Application.h"

namespace testwait {

using Millis = std::chrono::milliseconds;

// True when `done` held before `limit` passed.
inline bool WaitFor(const std::function<bool()>& done, Millis limit = Millis(5000)) {
    Application->ProcessMessages();
    if (done()) {
        return true;
    }
    TWait wait;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&wait]() { wait.End(); });
    timer.start(limit);
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        if (done()) {
            wait.End();
        }
    });
    ticker.start(10);
    Application->Wait(wait);
    return done();
}

// Handles messages for `span`, to see what arrives meanwhile.
inline void Pump(Millis span) {
    WaitFor([]() { return false; }, span);
}

}  // namespace testwait
