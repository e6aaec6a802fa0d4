#pragma once
// Carries WSAAsyncSelect's notifications to their windows. A notification is queued like
// any posted message and handed to the window's message procedure when the loop reaches
// it, but only if its socket is still open and still selected as it was when the
// notification was posted: after closesocket or WSAAsyncSelect(s, w, 0, 0) nothing that
// was still on its way arrives, even for a socket that the kernel has given the same
// descriptor since.
//
// A pass of the message loop costs several system calls, far more than a 255-byte recv
// from the read-ahead. So when a data handler's recv leaves data waiting, the next FD_READ
// of that socket is delivered at once, up to a few per pass, instead of waiting for the
// next pass; the loop still runs between those bursts. A handler that opens a nested loop
// (a message box) lets the held FD_READ go to the queue as soon as that loop would sleep.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/Messages.h"

class TWinControl;

namespace winsock {

class Connection;

class NotificationPoster : public QObject {
  public:
    NotificationPoster();

    void Post(std::weak_ptr<const Connection> from, std::uint64_t selection, HWND window, UINT msg,
              WPARAM wParam, LPARAM lParam);

    // FD_READs delivered in one burst at most.
    static constexpr int kBurst = 32;

  protected:
    void customEvent(QEvent* event) override;

  public:
    struct Pending {
        std::weak_ptr<const Connection> from;
        std::uint64_t selection = 0;
        QPointer<TWinControl> window;
        TMessage message;
    };

  private:
    void WatchDispatcher();
    void Queue(Pending p);
    void Release();
    // Hands one notification to its window, if it still holds; true if it did.
    bool Deliver(const Pending& p);

    const Connection* holdingFor_ = nullptr;  // whose FD_READ is being handled
    std::optional<Pending> held_;
    QPointer<QObject> watching_;  // the dispatcher whose sleeps release what is held
};

}  // namespace winsock
