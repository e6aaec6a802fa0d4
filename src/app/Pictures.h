#pragma once
// The program's pictures, drawn as XPM text in pictures/.
#include <QIcon>
#include <QImage>

namespace pictures {
// 32 x 16 on silver: the colour mark in the left half; in the right half the grey mark,
// drawn small where the text of every line covers it, so that it never shows.
QImage Tick();
QImage Cross();       // 32 x 16, likewise
QImage OpenGlyphs();  // 2 glyphs of 20 x 20: normal, disabled
QImage SaveGlyphs();
QImage ExitGlyphs();
QImage FindGlyphs();      // 4 glyphs of 32 x 32: normal, disabled, pressed, held down
QImage KeepTrueGlyphs();  // 2 glyphs of 16 x 16
QImage KeepFalseGlyphs();
// The program's icon as built in, for a desktop whose icon theme lacks it.
QIcon BuiltInIcon();
}  // namespace pictures
