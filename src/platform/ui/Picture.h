#pragma once
// A picture that lists and buttons refer to; lines compare it by identity.
#include <QImage>
#include <QLabel>

class TPicture {
  public:
    explicit TPicture(QImage bitmap) : Bitmap(std::move(bitmap)) {}
    int Width() const { return Bitmap.width(); }
    int Height() const { return Bitmap.height(); }
    QImage Bitmap;
};

// An image control that holds a picture; hidden ones only keep it for others.
class TImage : public QLabel {
    Q_OBJECT
  public:
    TImage(QWidget* parent, QImage bitmap);
    TPicture* Picture() { return &picture_; }

  private:
    TPicture picture_;
};
