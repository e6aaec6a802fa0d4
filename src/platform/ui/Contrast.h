#pragma once
// How far a colour stands out from another, as WCAG 2 measures it, and a text colour of the
// program's own kept readable on whatever background the desktop's theme gives it. A fixed
// colour chosen for a light theme (a purple line on the button face) all but vanishes on a
// dark one.
#include <QColor>
#include <QPalette>

class QWidget;

// The contrast that normal text needs (WCAG 2, level AA).
inline constexpr double kReadableContrast = 4.5;

// WCAG 2's relative luminance, 0 for black to 1 for white.
double RelativeLuminance(const QColor& colour);

// WCAG 2's contrast ratio, from 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// `colour` where it stands out from `background` by `ratio`; otherwise the least change of it
// towards white (on a dark background) or black (on a light one) that does.
QColor ReadableOn(const QColor& colour, const QColor& background, double ratio = kReadableContrast);

// Paints `label` on its parent's `background` colour with its text in `colour`, made readable
// on it, now and whenever the palette changes (another theme).
void KeepReadable(QWidget* label, const QColor& colour, QPalette::ColorRole background);
