#pragma once
// Fonts as the old forms named them. A negative height is the character height in
// pixels; the old face names map to the nearest faces of this machine.
#include <QColor>
#include <QFont>
#include <QString>

struct TFont {
    QString Name = "System";
    int Height = -13;
    QColor Color = Qt::black;
    bool Bold = false;
    bool Italic = false;
};

QFont MakeFont(const TFont& font);
