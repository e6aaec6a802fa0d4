/*
 * Shows the held picture at the label's top left corner.
 */
#include "platform/ui/Picture.h"

#include <QPixmap>

TImage::TImage(QWidget* parent, QImage bitmap) : QLabel(parent), picture_(std::move(bitmap)) {
    // Reads picture_, as bitmap has already been moved from.
    setPixmap(QPixmap::fromImage(picture_.Bitmap));
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}
