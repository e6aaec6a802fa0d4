/*
 * Measures the contrast of two colours and shifts a text colour towards white or black until it
 * stands out enough. ReadableOn does the search with ContrastRatio, which rests on
 * RelativeLuminance. KeepReadable hangs an event filter on the label that runs the search at once
 * and again when the label's palette or parent changes. Each run starts from the colour first
 * given, so shifts do not add up.
 */
#include "platform/ui/Contrast.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor Mix(const QColor& from, const QColor& to, int step, int steps) {
    // Multiplying before dividing keeps the small steps: from 100 to 255, step 2 of 255 gives 100
    // + 310 / 255 = 101. The last step lands exactly on `to`.
    const auto part = [&](int a, int b) { return a + (b - a) * step / steps; };
    return QColor(part(from.red(), to.red()), part(from.green(), to.green()),
                  part(from.blue(), to.blue()));
}

// Keeps the label's colours readable as the palette it is shown in changes.
class TReadableColours : public QObject {
  public:
    TReadableColours(QWidget* label, const QColor& colour, QPalette::ColorRole background)
        : QObject(label), label_(label), colour_(colour), background_(background) {
        label->setAutoFillBackground(true);
        label->installEventFilter(this);
        Apply();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The label's own palette changes when its parent's does, and when it is moved to
        // another parent.
        if (watched == label_ &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            Apply();
        }
        return false;
    }

  private:
    void Apply() {
        const QWidget* parent = label_->parentWidget();
        // Read from the parent where there is one, since Apply overwrites the label's own Window
        // colour and could read back its own result.
        const QColor back = (parent != nullptr ? parent->palette() : label_->palette())
                                .color(QPalette::Active, background_);
        const QColor text = ReadableOn(colour_, back);
        QPalette palette = label_->palette();
        // setPalette raises another PaletteChange, which leads back here; returning when both
        // colours already match ends that loop.
        if (palette.color(QPalette::Window) == back &&
            palette.color(QPalette::WindowText) == text) {
            return;
        }
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::WindowText, text);
        label_->setPalette(palette);
    }

    QWidget* label_;
    QColor colour_;
    QPalette::ColorRole background_;
};

}  // namespace

double RelativeLuminance(const QColor& colour) {
    const QColor c = colour.toRgb();
    return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor& colour, const QColor& background, double ratio) {
    if (ContrastRatio(colour, background) >= ratio) {
        return colour;
    }
    // Away from the background: white stands out more from it than black does, or less.
    const bool dark = ContrastRatio(Qt::white, background) >= ContrastRatio(Qt::black, background);
    const QColor end = dark ? QColor(Qt::white) : QColor(Qt::black);
    constexpr int kSteps = 255;
    for (int step = 1; step <= kSteps; ++step) {
        const QColor mixed = Mix(colour, end, step, kSteps);
        if (ContrastRatio(mixed, background) >= ratio) {
            return mixed;
        }
    }
    // At the default 4.5 the loop has always returned by now, as the better of black and white
    // reaches at least 4.58 on any background. A higher ratio can end here, short of it.
    return end;
}

void KeepReadable(QWidget* label, const QColor& colour, QPalette::ColorRole background) {
    new TReadableColours(label, colour, background);
}
