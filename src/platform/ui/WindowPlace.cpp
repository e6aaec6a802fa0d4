#include "platform/ui/WindowPlace.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/ui/ScreenPlace.h"

namespace {

// The frame the window manager has given the window, none before it is on the screen. (The
// window's own word: the widget's may lag behind it.)
QMargins FrameMargins(const QWidget& window) {
    return window.windowHandle() != nullptr ? window.windowHandle()->frameMargins() : QMargins();
}

// The frame the window manager gives `window`: known once it is on the screen; until then the
// one it gives the owner's window, as like as any.
QMargins FrameOf(const QWidget& window, const QWidget* owner) {
    const QMargins own = FrameMargins(window);
    if (!own.isNull() || owner == nullptr) {
        return own;
    }
    return FrameMargins(*owner->window());
}

QSize Sides(const QMargins& frame) {
    return {frame.left() + frame.right(), frame.top() + frame.bottom()};
}

QRect Available(const QWidget* owner) {
    const QScreen* screen = MonitorOf(owner);
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// Puts the frame's top left corner at `at`. A window is moved by its frame's corner once the
// toolkit knows its frame, or before its native window is made; in between (made, and not yet
// on the screen) the toolkit takes the place for the window's own corner.
void MoveFrameTo(QWidget& window, const QPoint& at, const QMargins& frame) {
    const bool known = window.frameGeometry() != window.geometry();  // to the widget
    if (!known && window.testAttribute(Qt::WA_WState_Created)) {
        window.move(at + QPoint(frame.left(), frame.top()));
    } else {
        window.move(at);
    }
}

// Once the window first comes on the screen with another frame than the one guessed, it is
// made to fit by that frame and centred again, or kept whole on the monitor.
class TPlaceWhenFramed : public QObject {
  public:
    TPlaceWhenFramed(QWidget& window, const QWidget* owner, QMargins guessed, bool centre)
        : QObject(window.windowHandle()),
          window_(&window),
          owner_(owner),
          guessed_(guessed),
          centre_(centre) {
        window.windowHandle()->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() != QEvent::Expose || !window->isExposed()) {
            return false;
        }
        window->removeEventFilter(this);
        deleteLater();
        const QMargins frame = window->frameMargins();
        if (window_ == nullptr || frame == guessed_) {
            return false;
        }
        const QRect available = Available(owner_);
        window_->resize(FitOnScreen(window_->size(), Sides(frame), available));
        const QSize outer = window_->size().grownBy(frame);
        window->setFramePosition(
            centre_ ? CentreOnScreen(outer, available)
                    : PlaceOnScreen(QRect(window->framePosition(), outer), available));
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QPointer<const QWidget> owner_;
    QMargins guessed_;
    bool centre_;
};

// Where the window is not on the screen yet, and its frame is guessed, the guess is checked
// once it is.
void CheckWhenFramed(QWidget& window, const QWidget* owner, const QMargins& guessed, bool centre) {
    QWindow* handle = window.windowHandle();
    if (handle != nullptr && !handle->isExposed() && FrameMargins(window).isNull()) {
        new TPlaceWhenFramed(window, owner, guessed, centre);
    }
}

}  // namespace

QScreen* MonitorOf(const QWidget* window) {
    if (window != nullptr) {
        if (QScreen* screen = window->window()->screen()) {
            return screen;
        }
    }
    return QGuiApplication::primaryScreen();
}

void CentreOnMonitorOf(QWidget& window, const QWidget* owner) {
    const QMargins frame = FrameOf(window, owner);
    MoveFrameTo(window, CentreOnScreen(window.size().grownBy(frame), Available(owner)), frame);
    CheckWhenFramed(window, owner, frame, true);
}

void PlaceOnMonitorOf(QWidget& window, const QPoint& designed, const QWidget* owner) {
    const QScreen* screen = MonitorOf(owner);
    if (screen == nullptr) {
        window.move(designed);
        return;
    }
    const QMargins frame = FrameOf(window, owner);
    const QRect outer(screen->geometry().topLeft() + designed, window.size().grownBy(frame));
    MoveFrameTo(window, PlaceOnScreen(outer, screen->availableGeometry()), frame);
    CheckWhenFramed(window, owner, frame, false);
}

void ShrinkToMonitorOf(QWidget& window, const QWidget* owner) {
    window.resize(FitOnScreen(window.size(), Sides(FrameOf(window, owner)), Available(owner)));
}

void OpenOnMonitorOf(QWidget& window, const QWidget* owner) {
    ShrinkToMonitorOf(window, owner);
    const QMargins frame = FrameOf(window, owner);
    const QRect outer(window.frameGeometry().topLeft(), window.size().grownBy(frame));
    if (!window.testAttribute(Qt::WA_Moved) || !Available(owner).contains(outer)) {
        CentreOnMonitorOf(window, owner);
    } else {
        CheckWhenFramed(window, owner, frame, false);
    }
}
