#include "platform/ui/WindowOwner.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

TWindowOwner::TWindowOwner(QWidget& box, QWidget* owner)
    : box_(&box), owner_(owner != nullptr ? owner->window() : nullptr) {
    box.installEventFilter(this);
}

TWindowOwner::~TWindowOwner() {
    if (box_ != nullptr) {
        box_->removeEventFilter(this);
    }
}

bool TWindowOwner::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_ || event->type() != QEvent::Show || owner_ == nullptr ||
        box_->parentWidget() != nullptr) {
        // A box with a parent widget belongs to the parent's window already.
        return false;
    }
    QWindow* own = owner_->windowHandle();
    QWindow* mine = box_->windowHandle();
    if (own == nullptr || mine == nullptr || own == mine) {
        return false;
    }
    // The show event places the box; the window system learns of the box only after it, so
    // the owner is named between the two.
    mine->setTransientParent(nullptr);
    static_cast<QObject*>(box_.data())->event(event);
    mine->setTransientParent(own);
    return true;
}
