/*
 * Puts one event filter on a menu bar, which swallows the access key of a disabled menu before the
 * bar can act on it.
 */
#include "platform/ui/DisabledMenus.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcutEvent>

namespace {

constexpr const char* kFilterName = "tarvolinDisabledMenus";

// Sees the access keys the menu bar is given; a child of the bar.
class DisabledMenuFilter : public QObject {
  public:
    explicit DisabledMenuFilter(QMenuBar* bar) : QObject(bar), bar_(bar) {
        setObjectName(QLatin1String(kFilterName));
        bar->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != bar_ || event->type() != QEvent::Shortcut) {
            return false;
        }
        const QKeySequence key = static_cast<QShortcutEvent*>(event)->key();
        for (const QAction* action : bar_->actions()) {
            if (!action->isSeparator() && QKeySequence::mnemonic(action->text()) == key) {
                // True ends the event here; false passes it on to the bar. The first action with
                // this key decides, even if a later one shares it.
                return !action->isEnabled();
            }
        }
        return false;
    }

  private:
    QMenuBar* bar_;
};

}  // namespace

void KeepDisabledMenusShut(QMenuBar* bar) {
    // The filter is found by its object name, so a second call for the same bar adds no other.
    if (bar == nullptr || bar->findChild<QObject*>(QLatin1String(kFilterName),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    new DisabledMenuFilter(bar);
}
