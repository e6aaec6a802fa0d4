#pragma once
// While a pop-up menu is open its window keeps the keys through a grab, and the window it
// opened from stays the active one. The toolkit still tells assistive technology of the
// window's focus going to the menu, as a state change that a desktop's bridge sends as that
// window being activated; a screen reader then leaves the menu it has just read for the
// window, and says the window's name again when the menu closes. Once this is called, no
// window of the application tells either change of a pop-up menu's own: the main window's
// menus, the help text's, a dialog's field's. Every other activation is told as it comes.
void KeepQuietWhilePopupsOpen();
