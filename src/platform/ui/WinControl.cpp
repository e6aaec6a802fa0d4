/*
 * Turns Qt events into numbered messages for WndProc. Posted messages wait in Qt's event queue as
 * a MessageEvent and are unpacked in event(), while timers and repaints go through Perform, which
 * calls WndProc directly. timers_ translates between the caller's timer ids and those Qt assigns.
 */
#include "platform/ui/WinControl.h"

#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

namespace {

class MessageEvent : public QEvent {
  public:
    MessageEvent(UINT msg, WPARAM w, LPARAM l)
        : QEvent(static_cast<QEvent::Type>(TWinControl::MessageEventType())),
          message{msg, w, l, 0} {}
    TMessage message;
};

}  // namespace

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (window == nullptr) {
        return false;
    }
    // Qt drops the events still queued for an object when it is destroyed.
    QCoreApplication::postEvent(window, new MessageEvent(msg, wParam, lParam));
    return true;
}

int TWinControl::MessageEventType() {
    // Registered once and kept, because event() recognises posted messages by comparing with this
    // same number.
    static const int type = QEvent::registerEventType();
    return type;
}

TWinControl::TWinControl(QWidget* parent) : QWidget(parent) {}

TWinControl::~TWinControl() = default;

bool TWinControl::SetTimer(WPARAM id, unsigned ms) {
    if (ms == 0) {
        return false;
    }
    // Stops the timer already running under this id; otherwise its Qt id would be overwritten and
    // it would go on firing with no entry to match.
    KillTimer(id);
    timers_[id] = startTimer(static_cast<int>(ms), Qt::PreciseTimer);
    return true;
}

bool TWinControl::KillTimer(WPARAM id) {
    const auto it = timers_.find(id);
    if (it == timers_.end()) {
        return false;
    }
    killTimer(it->second);
    timers_.erase(it);
    return true;
}

LPARAM TWinControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    WndProc(m);
    return m.Result;
}

// Ignores the message, so Perform returns 0 unless a subclass sets Result.
void TWinControl::WndProc(TMessage&) {}

bool TWinControl::event(QEvent* e) {
    if (e->type() == MessageEventType()) {
        RunHandler([&] { WndProc(static_cast<MessageEvent*>(e)->message); });
        return true;
    }
    return QWidget::event(e);
}

void TWinControl::timerEvent(QTimerEvent* e) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == e->timerId()) {
            const WPARAM ourId = id;  // WndProc may kill or re-arm the timer
            RunHandler([&] { Perform(WM_TIMER, ourId, 0); });
            // Leaves the loop at once: the handler may have erased the entry it stands on, and
            // stepping on from there would be invalid.
            return;
        }
    }
    QWidget::timerEvent(e);
}

void TWinControl::paintEvent(QPaintEvent*) {
    // Runs inside Qt's paint event, so WndProc can open a QPainter on this window while it handles
    // the message.
    Perform(WM_PAINT, 0, 0);
}
