#include "platform/ui/ProgressButton.h"

#include <QAccessibleWidget>

#include "platform/ui/Accessibility.h"

namespace {

// A caption without its mnemonic marks: "&&" stands for "&".
QString WithoutMnemonic(const QString& caption) {
    QString out;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 >= caption.size() || caption[i + 1] != QLatin1Char('&')) {
                continue;
            }
            ++i;
        }
        out += caption[i];
    }
    return out;
}

// A description set on the widget would announce every change, and a screen reader speaks
// each change of the focused control's description: a line of speech per line of a scan.
// This one is read when asked.
class ProgressButtonAccessible : public QAccessibleWidget {
  public:
    explicit ProgressButtonAccessible(TProgressButton* button)
        : QAccessibleWidget(button, QAccessible::Button) {}

    TProgressButton* button() const { return static_cast<TProgressButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return WithoutMnemonic(button()->text());
        }
        if (t == QAccessible::Description) {
            const QString progress = button()->Progress();
            if (!progress.isEmpty()) {
                return progress;
            }
        }
        return QAccessibleWidget::text(t);
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override {
        if (action == pressAction() && button()->isEnabled()) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

}  // namespace

TProgressButton::TProgressButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent) {
    UseProgramAccessibility();
}

QAccessibleInterface* MakeProgressButtonAccessible(TProgressButton* button) {
    return new ProgressButtonAccessible(button);
}
