#pragma once
// A hint may hold a "|": the text before the first one is the tool tip, the text after
// it the hint line. A hint without "|" is both.
#include <QString>

class QWidget;

QString ShortHint(const QString& hint);
QString LongHint(const QString& hint);

// Gives a control its hint; the tool tip shows only when `showToolTip` is set, as only
// the tool bar shows them.
void SetControlHint(QWidget* control, const QString& hint, bool showToolTip);
// Marks a control as a window of its own: disabled, it passes the pointer to its parent.
void SetWindowed(QWidget* control);

// The hint for the pointer over `w`: its own, or that of the nearest enclosing control
// that has one. A disabled windowed control counts as its parent.
QString HintOf(QWidget* w);
