#include "platform/ui/WindowOwner.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/ui/WindowPlace.h"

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
    if (watched != box_ || event->type() != QEvent::Show || owner_ == nullptr) {
        return false;
    }
    const bool placedByTheProgram = box_->testAttribute(Qt::WA_Moved);
    QWindow* own = owner_->windowHandle();
    QWindow* mine = box_->windowHandle();
    // A box with a parent widget belongs to the parent's window already.
    const bool name =
        box_->parentWidget() == nullptr && own != nullptr && mine != nullptr && own != mine;
    // The show event lays the box out and places it; the window system learns of the box only
    // after it, so the owner is named, and the box placed, between the two.
    if (name) {
        mine->setTransientParent(nullptr);
    }
    static_cast<QObject*>(box_.data())->event(event);
    if (name) {
        mine->setTransientParent(own);
    }
    if (!placedByTheProgram) {
        ShrinkToMonitorOf(*box_, owner_);
        CentreOnMonitorOf(*box_, owner_);
        // Placed anew at every showing, as the toolkit places a box.
        box_->setAttribute(Qt::WA_Moved, false);
    }
    return true;
}
