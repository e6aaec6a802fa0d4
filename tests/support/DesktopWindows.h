#pragma once
// What a desktop's X server knows of the windows, for tests on a desktop of their own: the
// states the window manager shows a window in, and another program that holds the keyboard.
#include <QProcess>
#include <QStringList>
#include <QWindow>
#include <string>

// The window's _NET_WM_STATE as the X server has it (xprop): "_NET_WM_STATE_MODAL", ...
QStringList NetWmStates(WId window);

// Whether the window's ICCCM hints (WM_HINTS) carry the urgency hint, for which task bars flash.
bool Urgent(WId window);

// The window that has the keyboard, as the X server says (xdotool getwindowfocus); 0 when none.
WId XFocus();

// Another program on the desktop, in which the user works: a terminal (xterm) whose input
// goes byte by byte into a file, so that a test reads what reached it.
class OtherProgram {
  public:
    explicit OtherProgram(std::string typedFile);
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Why it cannot run here, or empty.
    static std::string Missing();
    // Starts it, or clicks on it when it runs, and waits until a key typed reaches it; says
    // what went wrong, or nothing.
    std::string TakeTheKeys();
    // What the keys typed into it gave, without the keys TakeTheKeys typed.
    std::string Typed() const;

  private:
    std::string file_;
    QProcess terminal_;
    QString window_;
};
