/*
 * Paints the style's tool button panel and centres on it one glyph, cut from a horizontal strip of
 * equally wide ones.
 */
#include "platform/ui/SpeedButton.h"

#include <QPainter>
#include <QStyleOptionButton>

TSpeedButton::TSpeedButton(QWidget* parent, QImage glyphStrip, int numGlyphs)
    : QAbstractButton(parent), strip_(std::move(glyphStrip)), numGlyphs_(std::max(1, numGlyphs)) {
    // Speed buttons never take the focus.
    setFocusPolicy(Qt::NoFocus);
}

// Disabled wins over checked, and checked over pressed. A state whose glyph the strip lacks falls
// through: with three glyphs, a checked button shows 2 while pressed and otherwise 0.
int TSpeedButton::GlyphIndex() const {
    if (!isEnabled()) {
        return numGlyphs_ > 1 ? 1 : 0;
    }
    if (isChecked() && numGlyphs_ > 3) {
        return 3;
    }
    if (isDown() && numGlyphs_ > 2) {
        return 2;
    }
    return 0;
}

QImage TSpeedButton::Glyph(int index) const {
    // A strip 64 pixels wide with four glyphs gives w = 16, and index 2 starts at x = 32. The
    // constructor keeps numGlyphs_ at 1 or more, so this never divides by zero.
    const int w = strip_.width() / numGlyphs_;
    return strip_.copy(index * w, 0, w, strip_.height());
}

void TSpeedButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &p, this);
    const QImage glyph = Glyph(GlyphIndex());
    const QPoint at((width() - glyph.width()) / 2 + (isDown() ? 1 : 0),
                    (height() - glyph.height()) / 2 + (isDown() ? 1 : 0));
    p.drawImage(at, glyph);
}
