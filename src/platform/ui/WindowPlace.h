#pragma once
// Where a window of the program opens: on the monitor that holds the window it belongs to (the
// main window, as a rule), whichever monitor the pointer is on or comes first, and whole on
// that monitor's available area. A designed place counts from that monitor's top left.
#include <QPoint>

class QScreen;
class QWidget;

// The monitor that holds `window`, or the primary one when there is no window.
QScreen* MonitorOf(const QWidget* window);

// Centres `window` on the available area of `owner`'s monitor. Until the window manager has
// framed the window its frame is taken to be the owner's; window managers frame a dialog
// otherwise than a main window (metacity gives a resizable one wide borders that draw
// nothing), so once it is on the screen it is centred again by the frame it has, when that
// differs.
void CentreOnMonitorOf(QWidget& window, const QWidget* owner);

// Moves `window` to `designed`, counted from the top left of `owner`'s monitor, or as near as
// leaves it whole on the monitor's available area.
void PlaceOnMonitorOf(QWidget& window, const QPoint& designed, const QWidget* owner);

// Makes `window` no larger than leaves it whole, frame and all, on the available area of
// `owner`'s monitor.
void ShrinkToMonitorOf(QWidget& window, const QWidget* owner);

// Before `window` opens: no larger than `owner`'s monitor takes, and centred on it unless the
// place it had is whole on it.
void OpenOnMonitorOf(QWidget& window, const QWidget* owner);
