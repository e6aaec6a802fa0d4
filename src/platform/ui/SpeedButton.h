#pragma once
// A flat tool bar button that paints one glyph of its strip for its state: normal,
// disabled, pressed, held down. A strip of two has no pressed or held-down glyph.
#include <QAbstractButton>
#include <QImage>

class TSpeedButton : public QAbstractButton {
    Q_OBJECT
  public:
    TSpeedButton(QWidget* parent, QImage glyphStrip, int numGlyphs);

    int NumGlyphs() const { return numGlyphs_; }
    // The glyph that the current state shows.
    int GlyphIndex() const;
    QImage Glyph(int index) const;

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QImage strip_;
    int numGlyphs_;
};
