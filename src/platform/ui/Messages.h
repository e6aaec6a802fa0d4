#pragma once
// Numbered window messages: what a window's message procedure is handed, with its
// two parameters.
#include <cstdint>

class TWinControl;

using HWND = TWinControl*;
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr UINT WM_PAINT = 15;
inline constexpr UINT WM_TIMER = 275;
inline constexpr UINT WM_USER = 1024;

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LPARAM Result = 0;
};

inline constexpr std::uint16_t LoWord(LPARAM v) {
    return static_cast<std::uint16_t>(v & 0xFFFF);
}
inline constexpr std::uint16_t HiWord(LPARAM v) {
    return static_cast<std::uint16_t>((static_cast<std::uintptr_t>(v) >> 16) & 0xFFFF);
}
inline constexpr LPARAM MakeLong(std::uint16_t lo, std::uint16_t hi) {
    return static_cast<LPARAM>((static_cast<std::uint32_t>(hi) << 16) | lo);
}

// Queues the message for the window; it is handled when the message loop reaches it.
// A message for a window that is gone by then is dropped. Returns false without a window.
bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
