#include "support/PrivateHosts.h"

#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace bench {

PrivateHosts::PrivateHosts(const std::vector<std::pair<std::string, std::string>>& entries) {
    char pattern[] = "/tmp/tarvolin-bench-hosts-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) {
        why_ = std::string("no file for the hosts: ") + std::strerror(errno);
        return;
    }
    ::close(fd);
    file_ = pattern;
    {
        std::ofstream hosts(file_, std::ios::trunc);
        hosts << "127.0.0.1 localhost\n";
        for (const auto& [name, address] : entries) {
            hosts << address << ' ' << name << '\n';
        }
    }
    // The mounts of the new namespace must not reach back to the machine's.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(file_.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0) {
        why_ = std::string("no private /etc/hosts: ") + std::strerror(errno);
        return;
    }
    ready_ = true;
}

PrivateHosts::~PrivateHosts() {
    if (ready_) {
        ::umount2("/etc/hosts", MNT_DETACH);
    }
    if (!file_.empty()) {
        ::unlink(file_.c_str());
    }
}

}  // namespace bench
