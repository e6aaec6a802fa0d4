#pragma once
// Where a window goes so that all of it is on the screen: its designed place where that
// fits, otherwise moved as little as needed. A window larger than the screen keeps its
// top left corner on it, so that the title bar and the menus can be reached.
#include <QPoint>
#include <QRect>

QPoint PlaceOnScreen(const QRect& outer, const QRect& available);
