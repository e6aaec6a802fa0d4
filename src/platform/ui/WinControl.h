#pragma once
// A window that receives numbered messages: posted ones, window timers (WM_TIMER) and
// repaints (WM_PAINT) all arrive at WndProc.
#include <QWidget>
#include <map>

#include "platform/ui/Messages.h"

class TWinControl : public QWidget {
    Q_OBJECT
  public:
    explicit TWinControl(QWidget* parent = nullptr);
    ~TWinControl() override;

    HWND Handle() { return this; }

    // Arms timer `id` to deliver WM_TIMER (WParam = id) every `ms` milliseconds until
    // KillTimer; arming an armed id restarts it. Returns false for a zero interval.
    bool SetTimer(WPARAM id, unsigned ms);
    // Returns false when the timer was not armed.
    bool KillTimer(WPARAM id);
    bool TimerArmed(WPARAM id) const { return timers_.count(id) != 0; }

    // Hands the message to WndProc at once.
    LPARAM Perform(UINT msg, WPARAM wParam, LPARAM lParam);

    // The type of the events that carry posted messages.
    static int MessageEventType();

  protected:
    virtual void WndProc(TMessage& message);

    bool event(QEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

  private:
    std::map<WPARAM, int> timers_;  // our id -> Qt's timer id
};
