#include "platform/winsock/NotificationPoster.h"

#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/WinControl.h"
#include "platform/winsock/Connection.h"

namespace winsock {

namespace {

QEvent::Type NotificationType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class Notification : public QEvent {
  public:
    Notification() : QEvent(NotificationType()) {}
    std::weak_ptr<const Connection> from;
    std::uint64_t selection = 0;
    QPointer<TWinControl> window;
    TMessage message;
};

}  // namespace

void NotificationPoster::Post(std::weak_ptr<const Connection> from, std::uint64_t selection,
                              HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* n = new Notification();
    n->from = std::move(from);
    n->selection = selection;
    n->window = window;
    n->message = TMessage{msg, wParam, lParam, 0};
    QCoreApplication::postEvent(this, n);
}

void NotificationPoster::customEvent(QEvent* event) {
    if (event->type() != NotificationType()) {
        return;
    }
    auto* n = static_cast<Notification*>(event);
    const std::shared_ptr<const Connection> from = n->from.lock();
    if (!from || !from->Delivers(n->selection) || n->window.isNull()) {
        return;
    }
    n->window->Perform(n->message.Msg, n->message.WParam, n->message.LParam);
}

}  // namespace winsock
