#include "platform/winsock/NotificationPoster.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>

#include "platform/ui/Application.h"
#include "platform/ui/WinControl.h"
#include "platform/winsock/Connection.h"
#include "platform/winsock/WinSockTypes.h"

namespace winsock {

namespace {

QEvent::Type NotificationType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class Notification : public QEvent {
  public:
    explicit Notification(NotificationPoster::Pending p)
        : QEvent(NotificationType()), pending(std::move(p)) {}
    NotificationPoster::Pending pending;
};

bool IsRead(const TMessage& m) {
    return LoWord(m.LParam) == FD_READ;
}

}  // namespace

NotificationPoster::NotificationPoster() {
    WatchDispatcher();
}

void NotificationPoster::WatchDispatcher() {
    // The loop's dispatcher exists only with the application object; look again until then.
    if (watching_ != nullptr) {
        return;
    }
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this]() { Release(); });
        watching_ = d;
    }
}

void NotificationPoster::Post(std::weak_ptr<const Connection> from, std::uint64_t selection,
                              HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    WatchDispatcher();
    Pending p{std::move(from), selection, window, TMessage{msg, wParam, lParam, 0}};
    const std::shared_ptr<const Connection> source = p.from.lock();
    if (holdingFor_ != nullptr && source.get() == holdingFor_ && !held_ && IsRead(p.message)) {
        held_ = std::move(p);
        return;
    }
    Queue(std::move(p));
}

void NotificationPoster::Queue(Pending p) {
    QCoreApplication::postEvent(this, new Notification(std::move(p)));
}

void NotificationPoster::Release() {
    holdingFor_ = nullptr;
    if (held_) {
        Pending p = std::move(*held_);
        held_.reset();
        Queue(std::move(p));
    }
}

bool NotificationPoster::Deliver(const Pending& p) {
    const std::shared_ptr<const Connection> from = p.from.lock();
    if (!from || !from->Delivers(p.selection) || p.window.isNull()) {
        return false;
    }
    // Hold the FD_READ that this handler's recv posts, to deliver it next.
    holdingFor_ = IsRead(p.message) ? from.get() : nullptr;
    // What the handler raises is reported here, not unwound through the event loop.
    RunHandler([&] { p.window->Perform(p.message.Msg, p.message.WParam, p.message.LParam); });
    holdingFor_ = nullptr;
    return true;
}

void NotificationPoster::customEvent(QEvent* event) {
    if (event->type() != NotificationType()) {
        return;
    }
    // A handler that throws leaves through here: what it held goes to the queue.
    struct ReleaseOnExit {
        NotificationPoster* poster;
        ~ReleaseOnExit() { poster->Release(); }
    } guard{this};
    Pending next = static_cast<Notification*>(event)->pending;
    for (int burst = 0; burst < kBurst; ++burst) {
        if (!Deliver(next) || !held_) {
            return;
        }
        next = std::move(*held_);
        held_.reset();
    }
    Queue(std::move(next));
}

}  // namespace winsock
