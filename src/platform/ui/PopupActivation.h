#pragma once
// While a pop-up menu is open its window keeps the keys through a grab, and the window it
// opened from stays the active one. The toolkit still tells assistive technology of the
// window's focus going to the menu, as a state change that a desktop's bridge sends as that
// window being activated; a screen reader then leaves the menu it has just read for the
// window. Once this is called, no window of the application tells that change while a
// pop-up menu is open: the main window's menus, the help text's, a dialog's field's.
void KeepQuietWhilePopupsOpen();
