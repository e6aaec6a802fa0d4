#pragma once
// A menu of the menu bar that is disabled does not take the keys. The toolkit answers its
// access key (Alt+R for "&Result") by moving the keyboard into the menu bar, onto the
// disabled menu, which neither opens nor is told to assistive technology: the keys are
// then somewhere a screen reader says nothing of, and it takes two Esc to get them back.
// Once this is called for a menu bar, the access key of a disabled menu does nothing, and
// the keys stay where they were.
class QMenuBar;

void KeepDisabledMenusShut(QMenuBar* bar);
