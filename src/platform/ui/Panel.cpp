#include "platform/ui/Panel.h"

#include <QPainter>

#include "platform/ui/Accessibility.h"

namespace {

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

void TPanel::SetCaption(const QString& caption) {
    if (caption != caption_) {
        caption_ = caption;
        update();
        AnnounceTextChange(this);
    }
    emit captionWritten(caption);
}

QRect TPanel::CaptionRect() const {
    const int inset =
        (BevelOuter != TBevel::bvNone ? 1 : 0) + (BevelInner != TBevel::bvNone ? 1 : 0);
    return rect().adjusted(inset + 2, inset, -inset - 2, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QRect r = rect();
    DrawBevel(p, r, BevelOuter, palette());
    DrawBevel(p, r, BevelInner, palette());
    if (!caption_.isEmpty()) {
        p.setPen(palette().color(QPalette::ButtonText));
        p.setFont(font());
        const QRect text = CaptionRect();
        p.drawText(text, static_cast<int>(CaptionAlignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                   fontMetrics().elidedText(caption_, Qt::ElideRight, text.width()));
    }
}
