// The application's wait for a condition: it returns right after the message that
// satisfies the condition, whatever kind of message that is and under either event
// dispatcher (the tests run again without glib's), with nothing else to wake it.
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
    // Arranges for `done` to be set by a message that comes later.
    std::function<void(bool& done)> arrange;
};

TEST(WaitUntil, ReturnsAfterTheMessageThatSatisfiesIt) {
    const Case cases[] = {
        {"a posted call",
         [](bool& done) {
             QMetaObject::invokeMethod(
                 Application, [&done]() { done = true; }, Qt::QueuedConnection);
         }},
        {"a timer", [](bool& done) { QTimer::singleShot(20ms, [&done]() { done = true; }); }},
        {"a posted call that posts the next one",
         [](bool& done) {
             QMetaObject::invokeMethod(
                 Application,
                 [&done]() {
                     QMetaObject::invokeMethod(
                         Application, [&done]() { done = true; }, Qt::QueuedConnection);
                 },
                 Qt::QueuedConnection);
         }},
        {"a wait nested in a handler, satisfied with the outer one",
         [](bool& done) {
             QMetaObject::invokeMethod(
                 Application,
                 [&done]() {
                     bool inner = false;
                     QMetaObject::invokeMethod(
                         Application,
                         [&done, &inner]() {
                             inner = true;
                             done = true;
                         },
                         Qt::QueuedConnection);
                     Application->WaitUntil([&inner]() { return inner; });
                 },
                 Qt::QueuedConnection);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool done = false;
        // Only this watchdog's timer would wake a wait that missed its message.
        bool late = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&late]() { late = true; });
        watchdog.start(10s);
        c.arrange(done);
        Application->WaitUntil([&]() { return done || late; });
        EXPECT_TRUE(done);
        EXPECT_FALSE(late) << "the wait slept on after its condition held";
    }
}

// A loop of its own inside the wait (a modal box) goes on sleeping between its messages
// while the wait's condition already holds: the wait is asked before its own sleeps only.
TEST(WaitUntil, ALoopNestedInItSleepsWhileItsConditionHolds) {
    bool done = false;
    int passes = 0;
    // From a timer, so that the box opens inside the wait's own passes.
    QTimer::singleShot(20ms, Application, [&]() {
        done = true;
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
    Application->WaitUntil([&]() { return done; });
    EXPECT_TRUE(done);
    // A loop that slept woke for its timer and little else; one whose passes were cut
    // short spun.
    EXPECT_LT(passes, 50) << "the nested loop did not sleep";
}

}  // namespace
