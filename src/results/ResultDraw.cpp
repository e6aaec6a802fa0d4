// Drawing a result line with its picture.
#include <cstdlib>

#include "app/Fwebscan.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"

void TFhtmlscanner::ListBox1DrawItem(TListBox*, int Index, const QRect& Rect, unsigned,
                                     TCanvas& Canvas) {
    Canvas.FillRect(Rect);
    const auto* picture = static_cast<const TPicture*>(ListBox1->Object(Index));
    // Every line the program adds has a picture; a line without one is laid out as if
    // its picture were as high as the line.
    int pictureHeight = Rect.height();
    if (picture != nullptr) {
        pictureHeight = picture->Height();
        const QRect dest(Rect.left() + 2, Rect.top(), picture->Width(), picture->Height());
        Canvas.BrushCopy(dest, picture->Bitmap, QRect(0, 0, picture->Width(), picture->Height()),
                         QColor(0xC0, 0xC0, 0xC0));
    }
    const std::string& text = ListBox1->Item(Index);
    const int left = Rect.left() + 20;
    // The main window's font places the text, not the list's own.
    const int top = Rect.top() + (pictureHeight - std::abs(Font.Height)) / 2;
    Canvas.TextOut(left, top, text);
}
