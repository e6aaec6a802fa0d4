#pragma once
// The window system shows no cursor of a disabled control: the pointer over it takes the
// cursor of the nearest enabled control around it. A control whose cursor must show while
// it is disabled (the hourglass over a busy list) gets a cover that lies just above it
// while it is disabled and carries its cursor. The cover draws nothing and takes the clicks
// that the disabled control would not have taken either.
class QWidget;

void ShowCursorWhileDisabled(QWidget* control);
