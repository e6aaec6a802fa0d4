#include "platform/ui/Fonts.h"

#include <cstdlib>

QFont MakeFont(const TFont& font) {
    QFont f;
    // Metric-compatible faces where there are any, so that texts take the room they
    // were laid out for.
    if (font.Name.compare("Arial", Qt::CaseInsensitive) == 0) {
        f.setFamilies({"Liberation Sans", "Arimo", "DejaVu Sans", "Sans Serif"});
    } else if (font.Name.compare("MS Sans Serif", Qt::CaseInsensitive) == 0) {
        f.setFamilies({"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    } else if (font.Name.compare("System", Qt::CaseInsensitive) == 0) {
        // The old system font was a bold sans face.
        f.setFamilies({"DejaVu Sans", "Liberation Sans", "Sans Serif"});
        f.setBold(true);
    } else {
        f.setFamily(font.Name);
    }
    f.setPixelSize(std::max(1, std::abs(font.Height)));
    if (font.Bold) {
        f.setBold(true);
    }
    f.setItalic(font.Italic);
    return f;
}
