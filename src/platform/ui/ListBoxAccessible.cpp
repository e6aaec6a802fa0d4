/*
 * Answers accessibility queries about a list box from its current model, selection and geometry.
 * The list's interface hands out one interface per model row through `lines_`, and each of these
 * holds only its row number and looks the rest up when asked. A row number can outlive its row, so
 * a line checks itself against the row count before it reads the model. A model reset drops the
 * line interfaces.
 */
#include "platform/ui/ListBoxAccessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QItemSelectionModel>
#include <vector>

#include "platform/ui/ChildInterfaces.h"
#include "platform/ui/ListBox.h"

namespace {

bool InView(const TListBox* list) {
    return list->isVisible() && !list->Covered();
}

class LineAccessible : public TChildAccessible<TListBox> {
  public:
    LineAccessible(TListBox* list, int row) : TChildAccessible(list, row) {}

    bool isValid() const override {
        // Only the upper end is tested, as child() makes no line for a negative row. With three
        // rows, index 2 is valid and index 3 is not.
        return !owner_.isNull() && index_ < owner_->model()->rowCount();
    }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return QString();
        }
        const QModelIndex index = owner_->model()->index(index_, 0);
        switch (t) {
            case QAccessible::Name:
                return index.data(Qt::DisplayRole).toString();
            case QAccessible::Description:
                return index.data(Qt::AccessibleDescriptionRole).toString();
            default:
                return QString();
        }
    }

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        const QRect r = owner_->visualRect(owner_->model()->index(index_, 0));
        // visualRect() is relative to the viewport, a reader wants screen coordinates: a line at
        // (0, 40) in a viewport whose corner is at (300, 200) is at (300, 240).
        return r.translated(owner_->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex index = owner_->model()->index(index_, 0);
        s.selectable = true;
        s.focusable = owner_->focusPolicy() != Qt::NoFocus;
        s.disabled = !owner_->isEnabled();
        s.selected = owner_->selectionModel()->isSelected(index);
        const bool inView = InView(owner_) && owner_->LineInView(index_);
        s.invisible = !inView;
        s.offscreen = !inView;
        // The current line keeps the focus even when it is scrolled out of view; only the list as
        // a whole must be showing.
        s.focused = InView(owner_) && owner_->hasFocus() && owner_->currentIndex() == index;
        return s;
    }
};

class ListAccessible : public QAccessibleWidget {
  public:
    explicit ListAccessible(TListBox* list) : QAccessibleWidget(list, QAccessible::List) {
        // Lines are only ever appended or all replaced: a replacement drops every line's
        // interface, an append leaves the others as they are.
        reset_ = QObject::connect(list->model(), &QAbstractItemModel::modelReset, list,
                                  [this]() { lines_.Drop(); });
    }
    ~ListAccessible() override {
        // The list can outlive this interface, and the handler holds `this`: left connected, a
        // later reset would call into a destroyed object.
        QObject::disconnect(reset_);
        lines_.Drop();
    }

    TListBox* list() const { return static_cast<TListBox*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        // A hidden list is already marked invisible by the base class; being covered is known only
        // to the list.
        if (list()->Covered()) {
            s.invisible = true;
            s.offscreen = true;
        }
        if (list()->selectionMode() == QAbstractItemView::ExtendedSelection ||
            list()->selectionMode() == QAbstractItemView::MultiSelection) {
            s.multiSelectable = true;
            s.extSelectable = list()->selectionMode() == QAbstractItemView::ExtendedSelection;
        }
        return s;
    }

    int childCount() const override { return list()->model()->rowCount(); }

    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        return lines_.Get(index, [&] { return new LineAccessible(list(), index); });
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        return lines_.IndexOf(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override {
        // The reverse of a line's rect(): indexAt() expects viewport coordinates. A point below
        // the last line gives no index, hence no child.
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        // The current index stays set when the focus leaves, so it alone does not prove that a
        // line has the focus.
        if (list()->hasFocus() && current.isValid()) {
            return child(current.row());
        }
        return QAccessibleWidget::focusChild();
    }

  private:
    mutable TChildInterfaces lines_;
    QMetaObject::Connection reset_;
};

}  // namespace

QAccessibleInterface* MakeListBoxAccessible(TListBox* list) {
    return new ListAccessible(list);
}
