#include "platform/ui/WindowPlace.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include "platform/ui/ScreenPlace.h"

namespace {

QMargins FrameMargins(const QWidget& window) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

// The frame the window manager gives `window`: known once it has been on the screen; until
// then the one it gives the owner's window, as like as any.
QMargins FrameOf(const QWidget& window, const QWidget* owner) {
    const QMargins own = FrameMargins(window);
    if (!own.isNull() || owner == nullptr) {
        return own;
    }
    return FrameMargins(*owner->window());
}

// Puts the frame's top left corner at `at`. A window is moved by its frame's corner once the
// toolkit knows its frame, or before its native window is made; in between (made, and not yet
// on the screen) the toolkit takes the place for the window's own corner.
void MoveFrameTo(QWidget& window, const QPoint& at, const QMargins& frame) {
    const bool frameKnown = window.frameGeometry() != window.geometry();
    if (!frameKnown && window.testAttribute(Qt::WA_WState_Created)) {
        window.move(at + QPoint(frame.left(), frame.top()));
    } else {
        window.move(at);
    }
}

QSize Outer(const QWidget& window, const QMargins& frame) {
    return window.size().grownBy(frame);
}

QRect Available(const QWidget* owner) {
    const QScreen* screen = MonitorOf(owner);
    return screen != nullptr ? screen->availableGeometry() : QRect();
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
    MoveFrameTo(window, CentreOnScreen(Outer(window, frame), Available(owner)), frame);
}

void PlaceOnMonitorOf(QWidget& window, const QPoint& designed, const QWidget* owner) {
    const QScreen* screen = MonitorOf(owner);
    if (screen == nullptr) {
        window.move(designed);
        return;
    }
    const QMargins frame = FrameOf(window, owner);
    const QRect outer(screen->geometry().topLeft() + designed, Outer(window, frame));
    MoveFrameTo(window, PlaceOnScreen(outer, screen->availableGeometry()), frame);
}

void ShrinkToMonitorOf(QWidget& window, const QWidget* owner) {
    const QMargins frame = FrameOf(window, owner);
    window.resize(FitOnScreen(window.size(),
                              QSize(frame.left() + frame.right(), frame.top() + frame.bottom()),
                              Available(owner)));
}

void OpenOnMonitorOf(QWidget& window, const QWidget* owner) {
    ShrinkToMonitorOf(window, owner);
    const QRect outer(window.frameGeometry().topLeft(), Outer(window, FrameOf(window, owner)));
    if (!window.testAttribute(Qt::WA_Moved) || !Available(owner).contains(outer)) {
        CentreOnMonitorOf(window, owner);
    }
}
