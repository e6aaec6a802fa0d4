#pragma once
// What assistive technology reads of the controls, as the desktop's accessibility bridge
// asks for it. Plain controls (panels, the client area, components that draw nothing) get
// a role of the program's choosing, a panel's caption as its text, and a control can be
// kept out of the tree altogether.
#include <QAccessible>
#include <QString>
#include <functional>

class QMenu;
class QWidget;

// The role the control is announced with, instead of a bare client area.
void SetAccessibleRole(QWidget* control, QAccessible::Role role);
// Keeps the control out of the tree: its parent does not list it, and asked directly it
// says it is invisible. For controls that show nothing and take no input.
void HideFromAssistiveTechnology(QWidget* control);
// The pop-up menu belongs to `owner` (the control it opens for) as assistive technology
// sees it. The toolkit presents a pop-up menu as the application's own, and a screen reader
// that leaves it (Esc) for the control then reads all around the control again, the window
// and the list included, before its line.
void SetMenuOwner(QMenu* menu, QWidget* owner);
// Puts the program's interfaces in place; the functions above do it themselves, a control
// that relies on them without calling one does it in its constructor.
void UseProgramAccessibility();
// Tells a screen reader that the control's text changed (a panel's caption): at most once
// per control in kTextChangeIntervalMs, with the text it has when told.
void AnnounceTextChange(QWidget* control);
// Tells at once the changes that are waiting for their interval to end: when a stretch of
// quick changes is over (a scan has ended).
void AnnouncePendingTextChanges();
inline constexpr int kTextChangeIntervalMs = 100;
// Makes the panel a status bar that assistive technology finds also while it is hidden, and
// whose name is `status()` while that is not empty (else its caption, the hint), as a
// desktop's status bar is named by its message. A change of it is told as the panel's text
// change (AnnounceTextChange).
void SetStatusForAssistiveTechnology(QWidget* bar, std::function<QString()> status);
// Tells a screen reader a short message at once, as a notification of the window's: the
// new state of a switch that shows nothing where the keys are (Show Clues). A reader says
// it after whatever it was saying.
void AnnounceToAssistiveTechnology(QWidget* window, const QString& message);
// Says whether the window is busy (a scan or a download runs): its state carries "busy", and
// the text changes still waiting for their interval are told when it stops being busy;
// a change is announced as one state change.
void SetBusyForAssistiveTechnology(QWidget* window, bool busy);
