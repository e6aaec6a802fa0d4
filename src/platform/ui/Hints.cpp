/*
 * Keeps hint texts as dynamic properties on widgets and finds the one that applies under the
 * pointer by climbing the parent chain.
 */
#include "platform/ui/Hints.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kHint = "tarvolinHint";
constexpr const char* kWindowed = "tarvolinWindowed";
}  // namespace

QString ShortHint(const QString& hint) {
    const qsizetype bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.left(bar);
}

QString LongHint(const QString& hint) {
    // Only the first bar splits: "a|b|c" gives "b|c" here and "a" in ShortHint.
    const qsizetype bar = hint.indexOf('|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

void SetControlHint(QWidget* control, const QString& hint, bool showToolTip) {
    control->setProperty(kHint, hint);
    if (showToolTip) {
        control->setToolTip(ShortHint(hint));
    }
}

void SetWindowed(QWidget* control) {
    control->setProperty(kWindowed, true);
}

QString HintOf(QWidget* w) {
    // Skips disabled windowed controls even if they hold a hint; the climb for a hint starts at
    // their parent.
    while (w != nullptr && !w->isEnabled() && w->property(kWindowed).toBool()) {
        w = w->parentWidget();
    }
    for (; w != nullptr; w = w->parentWidget()) {
        const QString hint = w->property(kHint).toString();
        if (!hint.isEmpty()) {
            return hint;
        }
        // The window's own hint still counts, but its owner's does not.
        if (w->isWindow()) {
            break;
        }
    }
    return QString();
}
