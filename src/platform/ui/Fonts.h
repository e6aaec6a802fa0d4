#pragma once
// Fonts by face name, height and style. A negative height is the character height in
// pixels; each face name maps to the nearest face this machine has.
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
