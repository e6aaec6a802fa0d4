#pragma once
// The one call of the task that waits. WinSock 1.1 keeps the task's window messages
// flowing while a call blocks, so timers, commands and other handlers run in the middle
// of the call; one of them may cancel it.
#include <functional>

namespace winsock {

class BlockingHook {
  public:
    // Whether waits can handle messages: only with the application object.
    static bool CanDispatch();

    bool Active() const { return current_ != nullptr; }

    // Handles window messages, sleeping while none is waiting, until `ready` says so.
    // Returns 0 when ready, WSAEINTR when the call was cancelled (or the program is
    // ending), WSAEINPROGRESS at once when another call waits already. `owner` names what
    // the call waits on, for CancelFor.
    int Wait(const std::function<bool()>& ready, const void* owner = nullptr);

    // 0, or WSAEINVAL when no call waits.
    int Cancel();
    // Cancels the waiting call if it waits on `owner`: a socket that is being closed.
    void CancelFor(const void* owner);

  private:
    struct Call {
        const void* owner = nullptr;
        bool cancelled = false;
    };
    Call* current_ = nullptr;
};

}  // namespace winsock
