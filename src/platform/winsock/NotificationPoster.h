#pragma once
// Carries WSAAsyncSelect's notifications to their windows. A notification is queued like
// any posted message and handed to the window's message procedure when the loop reaches
// it, in the order posted, but only if its socket is still open and still selected as it
// was when the notification was posted: after closesocket or WSAAsyncSelect(s, w, 0, 0)
// nothing that was still on its way arrives, even for a socket that the kernel has given
// the same descriptor since.
//
// A pass of the message loop costs several system calls, far more than a 255-byte recv
// from the read-ahead. So the notifications wait in a queue of their own and are handed
// out in bursts: what the kernel's news gives rise to is delivered as soon as the socket
// watch has read that news, and what a handler's recv posts (the next FD_READ) is
// delivered in the same burst, up to a read-ahead block's worth; the loop runs between
// bursts.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

#include "platform/ui/Messages.h"
#include "platform/winsock/ReadBuffer.h"
#include "platform/winsock/ReadinessWatch.h"

class TWinControl;

namespace winsock {

class Connection;

class NotificationPoster : public QObject {
  public:
    NotificationPoster();

    void Post(std::weak_ptr<const Connection> from, std::uint64_t selection, HWND window, UINT msg,
              WPARAM wParam, LPARAM lParam);

    // Called when the loop is about to sleep (once the dispatcher is there).
    std::function<void()> beforeSleep;
    // Listens for the loop's sleeps, once the dispatcher is there.
    void WatchDispatcher();

    // The sockets' watch: its news is delivered at the end of each of its passes.
    ReadinessWatch& Watch() { return watch_; }

    // Notifications delivered in one burst at most: a read-ahead block in chunks of 255
    // bytes, and its FD_CLOSE.
    static constexpr int kBurst = static_cast<int>(ReadBuffer::kCapacity / 255) + 2;

    struct Pending {
        std::weak_ptr<const Connection> from;
        std::uint64_t selection = 0;
        QPointer<TWinControl> window;
        TMessage message;
    };

  protected:
    void customEvent(QEvent* event) override;

  private:
    void PostDrain();
    void Drain();
    // Hands one notification to its window, if it still holds.
    void Deliver(const Pending& p);

    // Invariant: no notification in queue_ waits for the loop to sleep first. Each one is
    // covered by a posted drain event (drainPosted_), or by a drain or a watch pass that
    // is running and reaches it before control returns to the loop; when a handler in
    // that drain opens a loop of its own (a message box), that loop's aboutToBlock posts
    // the drain event before it sleeps. Only counts and the queue itself say this, so a
    // nested delivery cannot clear what an outer one relies on.
    std::deque<Pending> queue_;
    bool drainPosted_ = false;
    int draining_ = 0;  // drains running, nested ones included
    ReadinessWatch watch_;
    QPointer<QObject> watching_;  // the dispatcher whose sleeps post the drain event
};

}  // namespace winsock
