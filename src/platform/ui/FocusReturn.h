#pragma once
// Where the keyboard goes when a dialog, a box or the help window closes: back to the window
// it came from, made active again, with the focus on the control that had it, or on the next
// control in view where that one is gone. Left to the toolkit and the window manager, a box
// closed while a pop-up of its own was open (the file name's list of completions) leaves no
// window of the program active, and the keys typed next are lost.
#include <QPointer>

class QDialog;
class QWidget;

class TFocusReturn {
  public:
    // Notes the active window (the main form when none is) and the control with its focus.
    TFocusReturn();
    // Gives both back.
    ~TFocusReturn();
    TFocusReturn(const TFocusReturn&) = delete;
    TFocusReturn& operator=(const TFocusReturn&) = delete;

    // The window noted.
    QWidget* Window() const { return window_; }

  private:
    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
};

// Runs a dialog or box modally, as a box of the window that is active (the main form when
// none is), on that window's monitor, and gives the keyboard back when it closes. While the
// user is in another program the box comes up without the keyboard (BoxActivation.h).
int ExecModal(QDialog& dialog);

// Whether the control can have the keyboard focus now: shown, enabled, and one that Tab
// reaches.
bool TakesFocusInView(const QWidget* control);

// Keeps the focus of `window` on a control in view: where it is one already, it stays;
// otherwise it goes to `preferred` when that can take it, else to the next control of the
// tab chain that can. A window with no such control keeps no focus at all, rather than one
// on a control that cannot be seen.
void KeepFocusInView(QWidget* window, QWidget* preferred = nullptr);

// Makes the window the active one again, as a user's click on it would.
void ReturnToWindow(QWidget* window);
