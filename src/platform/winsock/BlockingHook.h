#pragma once
// The one call of the task that waits. WinSock 1.1 keeps the task's window messages
// flowing while a call blocks, so timers, commands and other handlers run in the middle
// of the call; one of them may cancel it.
#include "platform/ui/Wait.h"

namespace winsock {

class BlockingHook {
  public:
    // Whether waits can handle messages: only with the application object.
    static bool CanDispatch();

    bool Active() const { return current_ != nullptr; }

    // Handles window messages, sleeping while none is waiting, until Ready(owner) or a
    // cancel ends the call. Returns 0 when ready, WSAEINTR when the call was cancelled (or
    // the program is ending), WSAEINPROGRESS at once when another call waits already.
    // `owner` names what the call waits on, for Ready and CancelFor.
    int Wait(const void* owner);
    // Ends the waiting call as ready if it waits on `owner`.
    void Ready(const void* owner);

    // 0, or WSAEINVAL when no call waits.
    int Cancel();
    // Cancels the waiting call if it waits on `owner`: a socket that is being closed.
    void CancelFor(const void* owner);

  private:
    struct Call {
        const void* owner = nullptr;
        bool ready = false;
        bool cancelled = false;
        TWait wait;
    };
    Call* current_ = nullptr;
};

}  // namespace winsock
