#pragma once
// Keys typed on the desktop's X server as a user types them (xdotool), for tests that run on
// a desktop of their own: the keys take the window system's road to whichever window has
// the keyboard, not a shortcut to a widget. Each call waits for xdotool, bounded, and handles
// messages meanwhile, so it may be called while a modal dialog is open.
#include <QStringList>
#include <string>

// Why keys cannot be typed here (no desktop, no xdotool), or empty when they can.
std::string DesktopKeysMissing();

// xdotool with these arguments: {"key", "Return"}, {"type", "needle"}.
bool XKeys(const QStringList& args);

// Where the screen reader runs (TARVOLIN_ORCA_LOG names its log), waits until it has worked
// through what it was told: its log stays as it is for a while. A reader still busy with
// a window's creation answers the keys' questions late, and the toolkit then takes the key
// without its shortcut. Bounded; returns whether the reader became quiet.
bool WaitForScreenReader();
