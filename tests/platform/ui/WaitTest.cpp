// The application's wait: it returns right after the message that ends it, whatever kind
// of message that is and under either event dispatcher (the tests run again without
// glib's), with nothing else to wake it.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

#include "platform/ui/Application.h"

namespace {

using namespace std::chrono_literals;

struct Case {
    std::string name;
    // Arranges for `wait` to be ended by a message that comes later.
    std::function<void(TWait& wait)> arrange;
};

TEST(Wait, ReturnsAfterTheMessageThatEndsIt) {
    const Case cases[] = {
        {"a posted call",
         [](TWait& wait) {
             QMetaObject::invokeMethod(
                 Application, [&wait]() { wait.End(); }, Qt::QueuedConnection);
         }},
        {"a timer", [](TWait& wait) { QTimer::singleShot(20ms, [&wait]() { wait.End(); }); }},
        {"a posted call that posts the next one",
         [](TWait& wait) {
             QMetaObject::invokeMethod(
                 Application,
                 [&wait]() {
                     QMetaObject::invokeMethod(
                         Application, [&wait]() { wait.End(); }, Qt::QueuedConnection);
                 },
                 Qt::QueuedConnection);
         }},
        {"a wait nested in a handler, ended with the outer one",
         [](TWait& wait) {
             QMetaObject::invokeMethod(
                 Application,
                 [&wait]() {
                     TWait inner;
                     QMetaObject::invokeMethod(
                         Application,
                         [&wait, &inner]() {
                             inner.End();
                             wait.End();
                         },
                         Qt::QueuedConnection);
                     Application->Wait(inner);
                 },
                 Qt::QueuedConnection);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWait wait;
        // Only this watchdog's timer would wake a wait that missed its message.
        bool late = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&]() {
            late = true;
            wait.End();
        });
        watchdog.start(10s);
        c.arrange(wait);
        Application->Wait(wait);
        EXPECT_TRUE(wait.Ended());
        EXPECT_FALSE(late) << "the wait slept on after it was ended";
    }
}

// A wait that goes with another (TWait::EndWith) ends when a message ends the other, though
// no one ends it itself; its own end leaves the other going.
TEST(Wait, AWaitThatGoesWithAnotherEndsWithIt) {
    TWait whole;
    TWait step;
    step.EndWith(whole);
    bool late = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&]() {
        late = true;
        step.End();
    });
    watchdog.start(10s);
    QMetaObject::invokeMethod(
        Application, [&whole]() { whole.End(); }, Qt::QueuedConnection);
    Application->Wait(step);
    EXPECT_TRUE(step.Ended());
    EXPECT_FALSE(late) << "the wait slept on after the one it goes with was ended";

    TWait other;
    TWait part;
    part.EndWith(other);
    part.End();
    EXPECT_FALSE(other.Ended()) << "the end of a step ended the whole";
}

// A loop of its own inside the wait (a modal box) goes on sleeping between its messages
// while the wait has already ended: only the wait's own passes are cut short.
TEST(Wait, ALoopNestedInItSleepsAfterItEnded) {
    TWait wait;
    int passes = 0;
    // From a timer, so that the box opens inside the wait's own passes.
    QTimer::singleShot(20ms, Application, [&]() {
        wait.End();
        QEventLoop box;
        // Bounded: a loop whose passes were cut short would never reach its timer.
        QObject::connect(QAbstractEventDispatcher::instance(),
                         &QAbstractEventDispatcher::aboutToBlock, &box, [&]() {
                             if (++passes == 1000) {
                                 box.quit();
                             }
                         });
        QTimer::singleShot(300ms, &box, &QEventLoop::quit);
        box.exec();
    });
    Application->Wait(wait);
    EXPECT_TRUE(wait.Ended());
    // A loop that slept woke for its timer and little else; one whose passes were cut
    // short spun.
    EXPECT_LT(passes, 50) << "the nested loop did not sleep";
}

}  // namespace
