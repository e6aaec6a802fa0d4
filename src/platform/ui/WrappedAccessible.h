#pragma once
// The toolkit's own interface of an object, with some of its answers given anew: a wrapper
// answers everything as the toolkit's interface does, and a class derived from it changes
// what it must. The toolkit's interface is made by the factories after the program's, and
// kept in the accessibility cache under an id of its own, which goes with the wrapper.
#include <QAccessible>

class TWrappedAccessible : public QAccessibleInterface {
  public:
    explicit TWrappedAccessible(QAccessibleInterface* inner);
    ~TWrappedAccessible() override;

    bool isValid() const override { return inner_->isValid(); }
    QObject* object() const override { return inner_->object(); }
    QWindow* window() const override { return inner_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        return inner_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return inner_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return inner_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return inner_->parent(); }
    QAccessibleInterface* child(int index) const override { return inner_->child(index); }
    int childCount() const override { return inner_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return inner_->indexOfChild(child);
    }
    QString text(QAccessible::Text t) const override { return inner_->text(t); }
    void setText(QAccessible::Text t, const QString& text) override { inner_->setText(t, text); }
    QRect rect() const override { return inner_->rect(); }
    QAccessible::Role role() const override { return inner_->role(); }
    QAccessible::State state() const override { return inner_->state(); }
    QColor foregroundColor() const override { return inner_->foregroundColor(); }
    QColor backgroundColor() const override { return inner_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType t) override {
        return inner_->interface_cast(t);
    }

  protected:
    QAccessibleInterface* inner() const { return inner_; }

  private:
    QAccessibleInterface* inner_;
    QAccessible::Id innerId_;
};

// For a factory: the toolkit's interface of `object`, or nullptr while that is being made
// (the factory is asked again for it then, and must stand aside).
QAccessibleInterface* ToolkitAccessible(QObject* object);
