/*
 * Lays an invisible sibling widget over a control while it is disabled, so that the control's own
 * cursor shows there. ShowCursorWhileDisabled starts it; from then on the control's events, seen
 * through an event filter, lead to Update, and Place decides afresh whether the cover shows,
 * where, and with which cursor.
 */
#include "platform/ui/DisabledCursor.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Accessibility.h"

namespace {

class CursorCover : public QObject {
  public:
    explicit CursorCover(QWidget* control)
        : QObject(control), control_(control), cover_(new QWidget(control->parentWidget())) {
        cover_->setObjectName(control->objectName() + QStringLiteral("CursorCover"));
        cover_->setFocusPolicy(Qt::NoFocus);
        HideFromAssistiveTechnology(cover_);
        cover_->hide();
        control->installEventFilter(this);
        Update();
    }

    // The cover belongs to the control's parent, which may already have deleted it; the QPointer
    // is null then.
    ~CursorCover() override { delete cover_.data(); }

    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::EnabledChange:
            case QEvent::CursorChange:
            case QEvent::ShowToParent:
            case QEvent::HideToParent:
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::ZOrderChange:
                Update();
                break;
            default:
                break;
        }
        return false;
    }

  private:
    // Restacking in Place sends the control a ZOrderChange, which comes back here through
    // eventFilter; the flag ends that recursion.
    void Update() {
        if (cover_.isNull() || updating_) {
            return;
        }
        updating_ = true;
        Place();
        updating_ = false;
    }

    void Place() {
        const bool wanted = !control_->isEnabled() &&
                            control_->isVisibleTo(cover_->parentWidget()) &&
                            control_->testAttribute(Qt::WA_SetCursor);
        if (!wanted) {
            cover_->hide();
            return;
        }
        cover_->setGeometry(control_->geometry());
        cover_->setCursor(control_->cursor());
        if (!cover_->isVisibleTo(cover_->parentWidget())) {
            // Directly above the control, so that nothing else it lies under is covered.
            cover_->stackUnder(control_);
            control_->stackUnder(cover_);
            cover_->show();
        }
    }

    QWidget* control_;
    QPointer<QWidget> cover_;
    bool updating_ = false;  // restacking tells the control of its own z-order change
};

}  // namespace

void ShowCursorWhileDisabled(QWidget* control) {
    // Owned by the control as its QObject parent, so it goes when the control does.
    new CursorCover(control);
}
