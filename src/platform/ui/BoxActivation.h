#pragma once
// Whether a box comes up with the keyboard. A box the user asks for, and one the work raises
// while the user is in the program, takes the keys as ever. One that the work raises while the
// user is in another program (a scan's error box or question, a download's report) must not:
// the keys typed for that program would answer it, and a space or Esc could silence the
// errors or stop the scan unseen. It comes up without the keyboard and asks for attention
// (the task bar flashes); when the user comes back to the program, the toolkit hands the
// keys on to the box, and Enter answers it.
#include <QObject>
#include <QPointer>
#include <memory>

class QDialog;
class QWindow;
class TQuietX11Window;

// Whether a window of the program has the keyboard.
bool ProgramInUse();

// While it lives, each showing of `box` comes up without the keyboard when the program is not
// in use as the box is shown.
class TBoxActivation : public QObject {
  public:
    explicit TBoxActivation(QDialog& box);
    ~TBoxActivation() override;
    TBoxActivation(const TBoxActivation&) = delete;
    TBoxActivation& operator=(const TBoxActivation&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void showQuietly();
    void shownQuietly();

    QPointer<QDialog> box_;
    // The box's window while it comes up, until it is on the screen.
    QPointer<QWindow> showing_;
    // What keeps the box quiet on X11, until it closes.
    std::unique_ptr<TQuietX11Window> x11_;
};
