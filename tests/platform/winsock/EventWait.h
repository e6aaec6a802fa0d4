#pragma once
// Bounded waits for GUI tests: the application handles its messages, sleeping while none
// is waiting, until a condition holds or the limit passes. A slow ticker wakes the wait
// to look again, for conditions that change off the message loop (the scripted server's
// counts), and a timer ends it at the limit.
#include <QTimer>
#include <chrono>
#include <functional>

#include "platform/ui/Application.h"

namespace testwait {

using Millis = std::chrono::milliseconds;

// True when `done` held before `limit` passed.
inline bool WaitFor(const std::function<bool()>& done, Millis limit = Millis(5000)) {
    bool expired = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&expired]() { expired = true; });
    timer.start(limit);
    QTimer ticker;
    ticker.start(10);
    Application->WaitUntil([&]() { return expired || done(); });
    return done();
}

// Handles messages for `span`, to see what arrives meanwhile.
inline void Pump(Millis span) {
    WaitFor([]() { return false; }, span);
}

}  // namespace testwait
