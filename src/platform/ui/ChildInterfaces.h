#pragma once
// The accessible interfaces of a control's children that are no widgets of their own (a
// list's lines, a text's links): each made when first asked for and kept by its id, so
// that a child keeps one identity on the accessibility bus until the control drops them
// all (its lines replaced, a new topic shown).
#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstddef>
#include <vector>

// A child of such a control: it lives in its owner's window, reads through its owner, and
// has no children of its own. Once the owner is gone it answers as nobody's.
template <typename Owner>
class TChildAccessible : public QAccessibleInterface {
  public:
    TChildAccessible(Owner* owner, int index) : owner_(owner), index_(index) {}

    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return owner_.isNull() ? nullptr : owner_->window()->windowHandle();
    }
    QAccessibleInterface* parent() const override {
        return owner_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(owner_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

  protected:
    QPointer<Owner> owner_;
    const int index_;
};

class TChildInterfaces {
  public:
    // The interface of child `index`, made by `make()` the first time.
    template <typename Make>
    QAccessibleInterface* Get(int index, Make make) {
        const auto at = static_cast<std::size_t>(index);
        if (at >= ids_.size()) {
            ids_.resize(at + 1, 0);
        }
        if (ids_[at] == 0) {
            ids_[at] = QAccessible::registerAccessibleInterface(make());
        }
        return QAccessible::accessibleInterface(ids_[at]);
    }

    // The index of a child made here, or -1.
    int IndexOf(const QAccessibleInterface* child) const {
        if (child == nullptr) {
            return -1;
        }
        const QAccessible::Id id = QAccessible::uniqueId(const_cast<QAccessibleInterface*>(child));
        for (std::size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    void Drop() {
        for (const QAccessible::Id id : ids_) {
            if (id != 0) {
                QAccessible::deleteAccessibleInterface(id);
            }
        }
        ids_.clear();
    }

  private:
    std::vector<QAccessible::Id> ids_;
};
