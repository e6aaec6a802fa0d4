#include "platform/winsock/BlockingHook.h"

#include "platform/ui/Application.h"
#include "platform/winsock/WinSockErrors.h"

namespace winsock {

bool BlockingHook::CanDispatch() {
    return Application != nullptr;
}

int BlockingHook::Wait(const std::function<bool()>& ready, const void* owner) {
    if (current_ != nullptr) {
        return WSAEINPROGRESS;
    }
    Call call{owner, false};
    current_ = &call;
    // Message handlers catch their own exceptions (the application's notify does), so
    // nothing unwinds through here; the guard keeps the hook sound all the same.
    struct Reset {
        Call*& current;
        ~Reset() { current = nullptr; }
    } reset{current_};
    Application->WaitUntil([&call, &ready]() { return call.cancelled || ready(); });
    if (call.cancelled || !ready()) {
        return WSAEINTR;
    }
    return 0;
}

int BlockingHook::Cancel() {
    if (current_ == nullptr) {
        return WSAEINVAL;
    }
    current_->cancelled = true;
    return 0;
}

void BlockingHook::CancelFor(const void* owner) {
    if (current_ != nullptr && owner != nullptr && current_->owner == owner) {
        current_->cancelled = true;
    }
}

}  // namespace winsock
