#include "platform/ui/WrappedAccessible.h"

namespace {

// The object whose toolkit interface is being made, so that the factory stands aside.
QObject* making = nullptr;

}  // namespace

TWrappedAccessible::TWrappedAccessible(QAccessibleInterface* inner)
    : inner_(inner), innerId_(QAccessible::uniqueId(inner)) {}

// Nothing but this one knows the toolkit's interface: it goes when this one goes.
TWrappedAccessible::~TWrappedAccessible() {
    QAccessible::deleteAccessibleInterface(innerId_);
}

QAccessibleInterface* ToolkitAccessible(QObject* object) {
    if (object == making) {
        return nullptr;
    }
    QObject* const outer = making;
    making = object;
    QAccessibleInterface* inner = QAccessible::queryAccessibleInterface(object);
    making = outer;
    return inner;
}
