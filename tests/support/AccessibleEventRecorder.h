#pragma once
// Records what assistive technology is told, in order, instead of the bridge: each event
// with what its object said as the event was raised.
#include <QAccessible>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

struct HeardEvent {
    QObject* object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    // The description for a description change, the name for any other event.
    QString text;
    // For a state change: whether it was the busy state, and the state after it; whether
    // it was the active state.
    bool busyChanged = false;
    bool busy = false;
    bool activeChanged = false;
};

// Records while it exists; the handler before it is put back afterwards. One at a time.
class AccessibleEventRecorder {
  public:
    AccessibleEventRecorder();
    ~AccessibleEventRecorder();
    AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
    AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

    // The index of the first event from `from` on that matches, or heard.size().
    std::size_t Find(const std::function<bool(const HeardEvent&)>& match,
                     std::size_t from = 0) const;

    std::vector<HeardEvent> heard;

  private:
    static void Record(QAccessibleEvent* event);
    QAccessible::UpdateHandler previous_ = nullptr;
};
