#pragma once
// Takes from this thread, for as long as it lives, the capabilities that let root read and
// write any file whatever its permission bits say (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH).
// The tests run as root (of their own user namespace, or the machine's); the window's file
// work runs on this thread, so it then meets the permission bits as any user does. Nothing
// changes for a process that never had them; a test first checks that the bits now hold.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

class AsAnyUser {
  public:
    AsAnyUser() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, saved_, sizeof lowered);
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~AsAnyUser() {
        if (changed_) {
            ::syscall(SYS_capset, &header_, saved_);
        }
    }
    AsAnyUser(const AsAnyUser&) = delete;
    AsAnyUser& operator=(const AsAnyUser&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};
