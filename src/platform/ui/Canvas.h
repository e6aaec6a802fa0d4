#pragma once
// A drawing surface for owner-drawn controls: a brush that fills, a pen that draws lines from a
// current position, a font for opaque text, and a bitmap copy that replaces one colour.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <string_view>

class QPainter;
class QImage;

class TCanvas {
  public:
    explicit TCanvas(QPainter& painter);

    QColor BrushColor = Qt::white;
    QColor FontColor = Qt::black;
    QFont Font;
    QColor PenColor = Qt::black;
    int PenWidth = 1;

    void FillRect(const QRect& r);
    // Copies `src` of the bitmap unscaled to `dest`, every pixel of `transparent` colour
    // replaced by the brush colour.
    void BrushCopy(const QRect& dest, const QImage& bitmap, const QRect& src, QColor transparent);
    // The text's top left corner at (x, y), on the brush colour.
    void TextOut(int x, int y, std::string_view bytes);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    QPoint PenPos() const { return pos_; }


  private:
    QPainter& painter_;
    QPoint pos_;
};
