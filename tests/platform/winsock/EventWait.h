#pragma once
// Bounded waits for GUI tests: the application handles its messages, sleeping while none
// is waiting, until a condition holds or the limit passes (a timer makes sure that the
// wait wakes up then).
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
    Application->WaitUntil([&]() { return expired || done(); });
    return done();
}

// Handles messages for `span`, to see what arrives meanwhile.
inline void Pump(Millis span) {
    WaitFor([]() { return false; }, span);
}

}  // namespace testwait
