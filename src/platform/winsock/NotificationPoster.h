#pragma once
// Carries WSAAsyncSelect's notifications to their windows. A notification is queued like
// any posted message and handed to the window's message procedure when the loop reaches
// it, but only if its socket is still open and still selected as it was when the
// notification was posted: after closesocket or WSAAsyncSelect(s, w, 0, 0) nothing that
// was still on its way arrives, even for a socket that the kernel has given the same
// descriptor since.
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <memory>

#include "platform/ui/Messages.h"

class TWinControl;

namespace winsock {

class Connection;

class NotificationPoster : public QObject {
  public:
    void Post(std::weak_ptr<const Connection> from, std::uint64_t selection, HWND window, UINT msg,
              WPARAM wParam, LPARAM lParam);

  protected:
    void customEvent(QEvent* event) override;
};

}  // namespace winsock
