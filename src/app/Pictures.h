#pragma once
// The program's pictures, drawn as XPM text in pictures/.
#include <QImage>

namespace pictures {
QImage Tick();        // 32 x 16: colour mark, then the same mark in grey, on silver
QImage Cross();       // 32 x 16, likewise
QImage OpenGlyphs();  // 2 glyphs of 20 x 20: normal, disabled
QImage SaveGlyphs();
QImage ExitGlyphs();
QImage FindGlyphs();      // 4 glyphs of 32 x 32: normal, disabled, pressed, held down
QImage KeepTrueGlyphs();  // 2 glyphs of 16 x 16
QImage KeepFalseGlyphs();
}  // namespace pictures
