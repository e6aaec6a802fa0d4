#include "platform/ui/PopupActivation.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

class PopupActivationFilter : public QObject {
  public:
    explicit PopupActivationFilter(QWidget* window) : QObject(window), window_(window) {
        window->installEventFilter(this);
        Watch();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_) {
            // The native window is made when the window is first shown, or made again.
            if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
                Watch();
            }
            return false;
        }
        // The window's own focus leaving for a pop-up changes nothing of its activation.
        return watched == handle_ && event->type() == QEvent::FocusOut &&
               QApplication::activePopupWidget() != nullptr;
    }

  private:
    void Watch() {
        QWindow* handle = window_->windowHandle();
        if (handle == nullptr || handle == handle_) {
            return;
        }
        if (handle_ != nullptr) {
            handle_->removeEventFilter(this);
        }
        handle_ = handle;
        handle_->installEventFilter(this);
    }

    QWidget* window_;
    QPointer<QWindow> handle_;
};

}  // namespace

void KeepQuietWhilePopupsOpen(QWidget* window) {
    new PopupActivationFilter(window);
}
