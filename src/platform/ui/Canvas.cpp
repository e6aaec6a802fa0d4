/*
 * Draws for owner-drawn controls through a borrowed painter. The public colour, width and font
 * fields are read at the moment of each call, so a change takes effect from the next drawing call
 * on.
 */
#include "platform/ui/Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include "platform/rtl/Bytes.h"

TCanvas::TCanvas(QPainter& painter) : Font(painter.font()), painter_(painter) {}

void TCanvas::FillRect(const QRect& r) {
    painter_.fillRect(r, BrushColor);
}

void TCanvas::BrushCopy(const QRect& dest, const QImage& bitmap, const QRect& src,
                        QColor transparent) {
    // A detached 32-bit copy, so the caller's bitmap is not altered. Alpha is forced to opaque on
    // both sides of the comparison, so only red, green and blue decide a match.
    QImage part = bitmap.copy(src).convertToFormat(QImage::Format_ARGB32);
    const QRgb from = transparent.rgb() | 0xFF000000u;
    const QRgb to = BrushColor.rgb() | 0xFF000000u;
    for (int y = 0; y < part.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x) {
            if ((line[x] | 0xFF000000u) == from) {
                line[x] = to;
            }
        }
    }
    painter_.drawImage(dest.topLeft(), part, QRect(0, 0, dest.width(), dest.height()));
}

void TCanvas::TextOut(int x, int y, std::string_view bytes) {
    const QString text = rtl::Decode(bytes);
    const QFontMetrics fm(Font);
    const QRect cell(x, y, fm.horizontalAdvance(text), fm.height());
    painter_.fillRect(cell, BrushColor);
    painter_.setFont(Font);
    painter_.setPen(FontColor);
    // drawText takes the baseline, hence the ascent added to the top edge.
    painter_.drawText(QPoint(x, y + fm.ascent()), text);
}

void TCanvas::MoveTo(int x, int y) {
    pos_ = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y) {
    QPen pen(PenColor);
    pen.setWidth(PenWidth);
    pen.setCapStyle(Qt::RoundCap);
    painter_.setPen(pen);
    painter_.drawLine(pos_, QPoint(x, y));
    // The end becomes the next start, so successive calls draw a connected line.
    pos_ = QPoint(x, y);
}
