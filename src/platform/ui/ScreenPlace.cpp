#include "platform/ui/ScreenPlace.h"

#include <algorithm>

namespace {

// The start of a span of `length` at `start`, moved into [low, low + room).
int Fit(int start, int length, int low, int room) {
    const int high = low + room - length;  // the last start that keeps the end inside
    return std::max(low, std::min(start, high));
}

}  // namespace

QPoint PlaceOnScreen(const QRect& outer, const QRect& available) {
    if (available.isEmpty()) {
        return outer.topLeft();
    }
    return {Fit(outer.left(), outer.width(), available.left(), available.width()),
            Fit(outer.top(), outer.height(), available.top(), available.height())};
}

QPoint CentreOnScreen(const QSize& outer, const QRect& available) {
    const QPoint centred(available.left() + (available.width() - outer.width()) / 2,
                         available.top() + (available.height() - outer.height()) / 2);
    return PlaceOnScreen(QRect(centred, outer), available);
}

QSize FitOnScreen(const QSize& size, const QSize& frame, const QRect& available) {
    if (available.isEmpty()) {
        return size;
    }
    return size.boundedTo(QSize(std::max(1, available.width() - frame.width()),
                                std::max(1, available.height() - frame.height())));
}
