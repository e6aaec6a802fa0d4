#include "platform/ui/FocusReturn.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "platform/ui/Application.h"
#include "platform/ui/BoxActivation.h"
#include "platform/ui/WindowOwner.h"

bool TakesFocusInView(const QWidget* control) {
    return control != nullptr && control->isVisible() && control->isEnabled() &&
           (control->focusPolicy() & Qt::TabFocus) != 0;
}

namespace {

// The next control after `from` in the window's tab chain that can take the focus.
QWidget* NextInView(QWidget* window, QWidget* from) {
    QWidget* start = from != nullptr && from->window() == window ? from : window;
    for (QWidget* w = start->nextInFocusChain(); w != nullptr && w != start;
         w = w->nextInFocusChain()) {
        if (w->window() == window && w != window && TakesFocusInView(w)) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

void KeepFocusInView(QWidget* window, QWidget* preferred) {
    if (window == nullptr) {
        return;
    }
    QWidget* current = window->focusWidget();
    if (TakesFocusInView(current) && current->window() == window) {
        return;
    }
    QWidget* target = TakesFocusInView(preferred) && preferred->window() == window
                          ? preferred
                          : NextInView(window, current != nullptr ? current : preferred);
    if (target != nullptr) {
        target->setFocus(Qt::OtherFocusReason);
    } else if (current != nullptr) {
        current->clearFocus();
    }
}

void ReturnToWindow(QWidget* window) {
    if (window == nullptr || !window->isVisible() || QApplication::activeWindow() == window) {
        return;
    }
    // A box opened meanwhile has the keyboard now.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal != nullptr && modal != window) {
        return;
    }
    if (window->windowHandle() != nullptr &&
        QGuiApplication::focusWindow() == window->windowHandle()) {
        // The window system has given the window the keyboard, but the toolkit ignores that
        // while a pop-up is still open (a dialog closed from its completion list), and no
        // further word comes from the window system: the keys would go nowhere.
        if (QApplication::activePopupWidget() == nullptr) {
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            QApplication::setActiveWindow(window);
            QT_WARNING_POP
        }
        return;
    }
    window->raise();
    window->activateWindow();
}

TFocusReturn::TFocusReturn() {
    QWidget* active = QApplication::activeWindow();
    if (active == nullptr && Application != nullptr) {
        active = Application->MainForm;
    }
    window_ = active;
    focus_ = active != nullptr ? active->focusWidget() : nullptr;
}

TFocusReturn::~TFocusReturn() {
    QWidget* window = window_;
    if (window == nullptr && Application != nullptr) {
        window = Application->MainForm;
    }
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    if (TakesFocusInView(focus_) && focus_->window() == window) {
        focus_->setFocus(Qt::OtherFocusReason);
    }
    KeepFocusInView(window, focus_);
    ReturnToWindow(window);
    // A pop-up of the dialog may still be closing: once it has, the window is asked again.
    QTimer::singleShot(0, window, [window]() { ReturnToWindow(window); });
}

int ExecModal(QDialog& dialog) {
    const TFocusReturn back;
    const TWindowOwner owner(dialog, back.Window());
    const TBoxActivation activation(dialog);
    return dialog.exec();
}
