#include "platform/ui/Panel.h"

#include <QPainter>

#include "platform/rtl/Bytes.h"
#include "platform/ui/Accessibility.h"

namespace {

// Shrinks r by a pixel on each side after drawing, so that a second call nests its bevel inside
// the first: 100 by 20 becomes 98 by 18. The bottom and right lines are drawn last and take the
// two corners they share with the others.
void DrawBevel(QPainter& p, QRect& r, TBevel bevel, const QPalette& pal) {
    if (bevel == TBevel::bvNone) {
        return;
    }
    const QColor light = pal.color(QPalette::Light);
    const QColor dark = pal.color(QPalette::Dark);
    const QColor topLeft = bevel == TBevel::bvRaised ? light : dark;
    const QColor bottomRight = bevel == TBevel::bvRaised ? dark : light;
    p.setPen(topLeft);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(bottomRight);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    r.adjust(1, 1, -1, -1);
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    UseProgramAccessibility();
}

QString TPanel::Caption() const {
    if (!decoded_) {
        caption_ = rtl::Decode(bytes_);
        decoded_ = true;
    }
    return caption_;
}

void TPanel::SetCaption(const QString& caption) {
    // Bytes not yet decoded are compared without decoding them where the answer is plain.
    const bool changed = !decoded_ && caption.isEmpty() ? !bytes_.empty() : caption != Caption();
    // The comparison has to come before this point, because it may still decode bytes_ through
    // Caption().
    fromBytes_ = false;
    bytes_.clear();
    decoded_ = true;
    caption_ = caption;
    if (changed) {
        CaptionChanged();
    }
    emit captionWritten();
}

void TPanel::SetCaptionBytes(std::string_view bytes) {
    // Against a caption given as text, only an empty one is compared without decoding;
    // any other counts as changed, which at worst repaints the same text.
    const bool changed = fromBytes_ ? bytes != bytes_ : !(bytes.empty() && caption_.isEmpty());
    // An unchanged write leaves the stored form alone, so a caption that was already decoded is
    // not decoded again.
    if (changed) {
        fromBytes_ = true;
        bytes_.assign(bytes);
        caption_.clear();
        // Empty bytes need no decoding: the caption_ just cleared is already their text.
        decoded_ = bytes_.empty();
        CaptionChanged();
    }
    emit captionWritten();
}

void TPanel::CaptionChanged() {
    // The clues change several times for every chunk of a reply, mostly while hidden.
    if (isVisible()) {
        update();
    }
    AnnounceTextChange(this);
}

QRect TPanel::CaptionRect() const {
    const int inset =
        (BevelOuter != TBevel::bvNone ? 1 : 0) + (BevelInner != TBevel::bvNone ? 1 : 0);
    // With only an outer bevel the inset is 1, so a panel of 100 by 20 leaves (3, 1) with 94 by 18
    // for the text.
    return rect().adjusted(inset + 2, inset, -inset - 2, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    DrawBevel(p, r, BevelOuter, palette());
    DrawBevel(p, r, BevelInner, palette());
    const QString caption = Caption();
    if (!caption.isEmpty()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        const QRect text = CaptionRect();
        p.drawText(text, static_cast<int>(CaptionAlignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                   fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
    }
}
