#include "platform/ui/PopupActivation.h"

#include <QApplication>
#include <QEvent>

namespace {

constexpr const char* kFilterName = "tarvolinPopupActivation";

// Sees the events of every object of the application; a child of the application object,
// which owns it and is where it is found: it ends with it, and a new application object
// starts with none.
class PopupActivationFilter : public QObject {
  public:
    explicit PopupActivationFilter(QCoreApplication* app) : QObject(app) {
        setObjectName(QLatin1String(kFilterName));
        app->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // A native window's own focus leaving for a pop-up changes nothing of its activation.
        return event->type() == QEvent::FocusOut && watched->isWindowType() &&
               QApplication::activePopupWidget() != nullptr;
    }
};

}  // namespace

void KeepQuietWhilePopupsOpen() {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || app->findChild<QObject*>(QLatin1String(kFilterName),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new PopupActivationFilter(app);
}
