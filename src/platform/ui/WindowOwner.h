#pragma once
// Which window a box or a dialog belongs to, as the window system sees it, and where it opens.
// A box that belongs to no window is stacked by the desktop's own policy: on a Wayland desktop
// the window switcher or a click puts the main window over it, and the keys then go to a
// window that the box blocks, while the box waits where nobody sees it. A box that belongs to
// its window stays above it (WM_TRANSIENT_FOR on X11, the toplevel's parent on Wayland).
#include <QObject>
#include <QPointer>

class QWidget;

// While it lives, each showing of `box` tells the window system that the box belongs to
// `owner`'s window, and puts a box the program does not place itself in the middle of the
// monitor that holds that window, whole on it: left to the toolkit, it would open on the
// monitor the pointer is on, or be centred over the owner's window instead.
class TWindowOwner : public QObject {
  public:
    TWindowOwner(QWidget& box, QWidget* owner);
    ~TWindowOwner() override;
    TWindowOwner(const TWindowOwner&) = delete;
    TWindowOwner& operator=(const TWindowOwner&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> box_;
    QPointer<QWidget> owner_;
};
