#pragma once
// A bevel panel with a one-line caption. Assistive technology reads an unnamed panel as
// its caption, a named one (a tool bar, a status bar) with the caption as its description.
#include <QWidget>

enum class TBevel { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent);

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    Qt::Alignment CaptionAlignment = Qt::AlignCenter;
    TBevel BevelOuter = TBevel::bvRaised;
    TBevel BevelInner = TBevel::bvNone;
    // Where the caption is drawn: inside the bevels.
    QRect CaptionRect() const;

  signals:
    // Every write of the caption, also one that leaves it as it was.
    void captionWritten(const QString& caption);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString caption_;
};
