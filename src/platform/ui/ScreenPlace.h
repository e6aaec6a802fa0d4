#pragma once
// Where a window goes so that all of it is on the screen: its designed place where that
// fits, otherwise moved as little as needed. A window larger than the screen keeps its
// top left corner on it, so that the title bar and the menus can be reached.
#include <QPoint>
#include <QRect>
#include <QSize>

QPoint PlaceOnScreen(const QRect& outer, const QRect& available);

// The top left corner of a frame of `outer` size in the middle of `available`, on it where
// it is larger.
QPoint CentreOnScreen(const QSize& outer, const QRect& available);

// The size of a window whose frame adds `frame` to it, made no larger than what leaves the
// whole frame on `available`.
QSize FitOnScreen(const QSize& size, const QSize& frame, const QRect& available);
