#include "platform/ui/PopupActivation.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr const char* kFilterName = "tarvolinPopupActivation";

bool IsPopup(const QWindow* window) {
    return window != nullptr && window->type() == Qt::Popup;
}

// Tells assistive technology that the window's active state changed, as the toolkit does
// when the window's own focus comes or goes; the bridge sends what the state is now.
void TellActivation(QWindow* window) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowHandle() == window) {
            QAccessible::State changed;
            changed.active = true;
            QAccessibleStateChangeEvent event(w, changed);
            QAccessible::updateAccessibility(&event);
            return;
        }
    }
}

// Sees the events of every object of the application; a child of the application object,
// which owns it and is where it is found: it ends with it, and a new application object
// starts with none.
//
// A window's native focus leaving for a pop-up changes nothing of its activation, nor does
// it coming back when the pop-up closes: neither is told. Any other change is, when it
// happens: a window activated after the pop-up, or the program left, first tells that the
// window the pop-up opened from is no longer active.
class PopupActivationFilter : public QObject {
  public:
    explicit PopupActivationFilter(QGuiApplication* app) : QObject(app) {
        setObjectName(QLatin1String(kFilterName));
        app->installEventFilter(this);
        last_ = QGuiApplication::focusWindow();
        // Told after the window's focus events: the window that had the focus before them.
        connect(app, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
            if (now == nullptr && quiet_ != nullptr) {
                // The program lost the keys while a window was held quiet.
                TellActivation(quiet_);
                quiet_ = nullptr;
            }
            last_ = now;
        });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWindowType()) {
            return false;
        }
        auto* window = static_cast<QWindow*>(watched);
        if (IsPopup(window)) {
            return false;
        }
        if (event->type() == QEvent::FocusOut && QApplication::activePopupWidget() != nullptr) {
            quiet_ = window;
            return true;
        }
        if (event->type() == QEvent::FocusIn && quiet_ != nullptr) {
            const bool back = window == quiet_ && IsPopup(last_);
            if (!back) {
                // Another window, or this one after the program was left: the one held quiet
                // is told as left first.
                QWindow* left = quiet_;
                quiet_ = nullptr;
                if (left != window) {
                    TellActivation(left);
                }
                return false;
            }
            quiet_ = nullptr;
            return true;
        }
        return false;
    }

  private:
    QPointer<QWindow> quiet_;  // the window whose focus left for a pop-up, untold
    QPointer<QWindow> last_;   // the window that had the focus before the latest change
};

}  // namespace

void KeepQuietWhilePopupsOpen() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (app == nullptr || app->findChild<QObject*>(QLatin1String(kFilterName),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new PopupActivationFilter(app);
}
