/*
 * Swaps Qt's accessibility update handler for a static function that copies each event into
 * `heard`, in the order raised, until the recorder is destroyed. Events are not passed on to the
 * handler it displaced. Find then searches that list, and passing the last hit plus one as `from`
 * checks that one event came after another.
 */
#include "support/AccessibleEventRecorder.h"

namespace {
// The handler is a plain function pointer that carries no object, so Record finds its recorder
// here.
AccessibleEventRecorder* current = nullptr;
}  // namespace

AccessibleEventRecorder::AccessibleEventRecorder() {
    current = this;
    previous_ = QAccessible::installUpdateHandler(&AccessibleEventRecorder::Record);
}

AccessibleEventRecorder::~AccessibleEventRecorder() {
    QAccessible::installUpdateHandler(previous_);
    current = nullptr;
}

std::size_t AccessibleEventRecorder::Find(const std::function<bool(const HeardEvent&)>& match,
                                          std::size_t from) const {
    for (std::size_t i = from; i < heard.size(); ++i) {
        if (match(heard[i])) {
            return i;
        }
    }
    return heard.size();
}

void AccessibleEventRecorder::Record(QAccessibleEvent* event) {
    if (current == nullptr) {
        return;
    }
    HeardEvent h;
    h.object = event->object();
    h.type = event->type();
    // The interface of the child the event is about (a list's line), or of its object.
    if (QAccessibleInterface* i = event->accessibleInterface()) {
        h.role = i->role();
        h.name = i->text(QAccessible::Name);
        h.text =
            h.type == QAccessible::DescriptionChanged ? i->text(QAccessible::Description) : h.name;
        if (h.type == QAccessible::StateChanged) {
            // Only a StateChanged event may be cast this way, so this must stay under the type
            // check.
            h.busyChanged = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().busy;
            h.busy = i->state().busy;
            h.activeChanged =
                static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active;
        }
    }
    current->heard.push_back(h);
}
