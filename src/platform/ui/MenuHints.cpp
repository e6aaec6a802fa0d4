/*
 * Keeps an item's hint in a dynamic property of its action, hands it to the application while the
 * item is highlighted, and clears it when the menu closes.
 */
#include "platform/ui/MenuHints.h"

#include <QAction>
#include <QMenu>

#include "platform/ui/Application.h"
#include "platform/ui/Hints.h"

void SetActionHint(QAction* action, const QString& hint) {
    action->setProperty("tarvolinHint", hint);
    // An empty status tip leaves Qt no text of its own to show on hover.
    action->setStatusTip(QString());
}

void WatchMenuHints(QMenu* menu, bool popup) {
    QObject::connect(menu, &QMenu::hovered, menu, [popup](QAction* action) {
        const QString hint = action->property("tarvolinHint").toString();
        if (Application != nullptr) {
            Application->SetHint(popup ? hint : LongHint(hint));
        }
    });
    QObject::connect(menu, &QMenu::aboutToHide, menu, []() {
        if (Application != nullptr) {
            Application->SetHint(QString());
        }
    });
}
