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

class LineAccessible : public QAccessibleInterface {
  public:
    LineAccessible(TListBox* list, int row) : list_(list), row_(row) {}

    bool isValid() const override { return !list_.isNull() && row_ < list_->model()->rowCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return list_.isNull() ? nullptr : list_->window()->windowHandle();
    }
    QAccessibleInterface* parent() const override {
        return list_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(list_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        if (!isValid()) {
            return QString();
        }
        const QModelIndex index = list_->model()->index(row_, 0);
        switch (t) {
            case QAccessible::Name:
                return index.data(Qt::DisplayRole).toString();
            case QAccessible::Description:
                return index.data(Qt::AccessibleDescriptionRole).toString();
            default:
                return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        const QRect r = list_->visualRect(list_->model()->index(row_, 0));
        return r.translated(list_->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QModelIndex index = list_->model()->index(row_, 0);
        s.selectable = true;
        s.focusable = list_->focusPolicy() != Qt::NoFocus;
        s.disabled = !list_->isEnabled();
        s.selected = list_->selectionModel()->isSelected(index);
        const bool inView =
            InView(list_) && list_->viewport()->rect().intersects(list_->visualRect(index));
        s.invisible = !inView;
        s.offscreen = !inView;
        s.focused = InView(list_) && list_->hasFocus() && list_->currentIndex() == index;
        return s;
    }

  private:
    QPointer<TListBox> list_;
    int row_;
};

class ListAccessible : public QAccessibleWidget {
  public:
    explicit ListAccessible(TListBox* list) : QAccessibleWidget(list, QAccessible::List) {
        // Lines are only ever appended or all replaced: a replacement drops every line's
        // interface, an append leaves the others as they are.
        reset_ = QObject::connect(list->model(), &QAbstractItemModel::modelReset, list,
                                  [this]() { DropLines(); });
    }
    ~ListAccessible() override {
        QObject::disconnect(reset_);
        DropLines();
    }

    TListBox* list() const { return static_cast<TListBox*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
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
        const QPoint at = list()->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = list()->indexAt(at);
        return index.isValid() ? child(index.row()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override {
        const QModelIndex current = list()->currentIndex();
        if (list()->hasFocus() && current.isValid()) {
            return child(current.row());
        }
        return QAccessibleWidget::focusChild();
    }

  private:
    void DropLines() { lines_.Drop(); }

    mutable TChildInterfaces lines_;
    QMetaObject::Connection reset_;
};

}  // namespace

QAccessibleInterface* MakeListBoxAccessible(TListBox* list) {
    return new ListAccessible(list);
}
