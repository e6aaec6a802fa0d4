/*
 * Splits each WM_USER message into socket, event and error and leaves other messages to the base
 * class.
 */
#pragma once
// A window that records the WinSock notifications it receives, and may act on each.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/WinControl.h"

struct Notice {
    WPARAM socket;
    std::uint16_t event;
    std::uint16_t error;
};

class RecordingWindow : public TWinControl {
  public:
    std::vector<Notice> notices;
    std::function<void(const Notice&)> onNotice;

    std::size_t Count(std::uint16_t event) const {
        std::size_t n = 0;
        for (const Notice& x : notices) {
            n += x.event == event ? 1 : 0;
        }
        return n;
    }

  protected:
    void WndProc(TMessage& m) override {
        if (m.Msg != WM_USER) {
            TWinControl::WndProc(m);
            return;
        }
        const Notice n{m.WParam, LoWord(m.LParam), HiWord(m.LParam)};
        // Stored before the callback runs, so Count called from inside it includes this notice.
        // The callback gets the local copy, which stays valid when a nested message loop makes the
        // vector grow.
        notices.push_back(n);
        if (onNotice) {
            onNotice(n);
        }
    }
};
