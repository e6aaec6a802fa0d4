#include "platform/winsock/BlockingHook.h"

#include "platform/ui/Application.h"
#include "platform/winsock/WinSockErrors.h"

namespace winsock {

bool BlockingHook::CanDispatch() {
    return Application != nullptr;
}

int BlockingHook::Wait(const void* owner) {
    if (current_ != nullptr) {
        return WSAEINPROGRESS;
    }
    Call call;
    call.owner = owner;
    current_ = &call;
    // Message handlers catch their own exceptions (the application's notify does), so
    // nothing unwinds through here; the guard keeps the hook sound all the same.
    struct Reset {
        Call*& current;
        ~Reset() { current = nullptr; }
    } reset{current_};
    Application->Wait(call.wait);
    if (call.cancelled || !call.ready) {
        return WSAEINTR;
    }
    return 0;
}

void BlockingHook::Ready(const void* owner) {
    if (current_ != nullptr && current_->owner == owner && !current_->cancelled) {
        current_->ready = true;
        current_->wait.End();
    }
}

int BlockingHook::Cancel() {
    if (current_ == nullptr) {
        return WSAEINVAL;
    }
    current_->cancelled = true;
    current_->wait.End();
    return 0;
}

void BlockingHook::CancelFor(const void* owner) {
    if (current_ != nullptr && owner != nullptr && current_->owner == owner) {
        current_->cancelled = true;
        current_->wait.End();
    }
}

}  // namespace winsock
