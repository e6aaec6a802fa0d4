#pragma once
// A bevel panel with a one-line caption. Assistive technology reads an unnamed panel as
// its caption, a named one (a tool bar, a status bar) with the caption as its description.
#include <QWidget>
#include <string>
#include <string_view>

enum class TBevel { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget {
    Q_OBJECT
  public:
    explicit TPanel(QWidget* parent);

    QString Caption() const;
    void SetCaption(const QString& caption);
    // A caption of bytes, shown decoded (UTF-8 where valid, Latin-1 otherwise): decoded
    // only when it is painted or read, so a panel that is written often and seen seldom
    // costs a copy of the bytes per write.
    void SetCaptionBytes(std::string_view bytes);
    Qt::Alignment CaptionAlignment = Qt::AlignCenter;
    TBevel BevelOuter = TBevel::bvRaised;
    TBevel BevelInner = TBevel::bvNone;
    // Where the caption is drawn: inside the bevels.
    QRect CaptionRect() const;

  signals:
    // Every write of the caption, also one that leaves it as it was (Caption() reads it).
    void captionWritten();

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    void CaptionChanged();

    mutable QString caption_;
    // The bytes of a caption set as bytes; caption_ holds them decoded once `decoded_`.
    std::string bytes_;
    bool fromBytes_ = false;
    mutable bool decoded_ = true;
};
