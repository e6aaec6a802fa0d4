/*
 * Queues window messages for sockets and hands them out in bursts. Post appends to the queue;
 * Drain, run by the posted event or at the end of a watch pass, takes entries from the front and
 * has Deliver drop the stale ones. The drain counter and the posted flag decide whether a new
 * event is needed.
 */
#include "platform/winsock/NotificationPoster.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"
#include "platform/winsock/Connection.h"

namespace winsock {

namespace {

QEvent::Type DrainType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace

NotificationPoster::NotificationPoster() {
    WatchDispatcher();
    watch_.afterPass = [this]() { Drain(); };
}

void NotificationPoster::WatchDispatcher() {
    // The loop's dispatcher exists only with the application object; look again until then.
    if (watching_ != nullptr) {
        return;
    }
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this]() {
            if (beforeSleep) {
                beforeSleep();
            }
            if (!queue_.empty()) {
                PostDrain();
            }
        });
        watching_ = d;
    }
}

void NotificationPoster::Post(std::weak_ptr<const Connection> from, std::uint64_t selection,
                              HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    WatchDispatcher();
    queue_.push_back({std::move(from), selection, window, TMessage{msg, wParam, lParam, 0}});
    // A running drain tests the queue again after each delivery, and a pass ends in Drain, so
    // neither needs an event here.
    if (draining_ == 0 && !watch_.Passing()) {
        PostDrain();
    }
}

void NotificationPoster::PostDrain() {
    if (!drainPosted_) {
        drainPosted_ = true;
        QCoreApplication::postEvent(this, new QEvent(DrainType()));
    }
}

void NotificationPoster::Drain() {
    struct Count {
        int& n;
        explicit Count(int& c) : n(c) { ++n; }
        ~Count() { --n; }
    };
    {
        Count running(draining_);
        for (int burst = 0; burst < kBurst && !queue_.empty(); ++burst) {
            // Taken off the queue before delivery: the handler may post more or run a nested
            // drain, which would otherwise deliver this entry again.
            const Pending next = std::move(queue_.front());
            queue_.pop_front();
            Deliver(next);
        }
    }
    // Reached when the burst limit stopped the loop; the rest waits for a new event, so the loop
    // can handle other work first.
    if (!queue_.empty()) {
        PostDrain();
    }
}

void NotificationPoster::Deliver(const Pending& p) {
    // The lock keeps the connection alive until the handler returns, even if the handler closes
    // the socket.
    const std::shared_ptr<const Connection> from = p.from.lock();
    if (!from || !from->Delivers(p.selection) || p.window.isNull()) {
        return;
    }
    // What the handler raises is reported here, not unwound through the event loop.
    RunHandler([&] { p.window->Perform(p.message.Msg, p.message.WParam, p.message.LParam); });
}

void NotificationPoster::customEvent(QEvent* event) {
    if (event->type() != DrainType()) {
        return;
    }
    // Cleared before draining: PostDrain does nothing while the flag is set, so leftovers would
    // get no event.
    drainPosted_ = false;
    Drain();
}

}  // namespace winsock
