/*
 * Takes snapshots of what the process holds, so that one from before a run can be set against one
 * from after it. Descriptors go into a map by number, which the comparison turns into text; the
 * memory figures are single counts. Nothing is kept between calls.
 */
#include "ProcessState.h"

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <QThreadPool>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hardening {

std::map<int, std::string> OpenDescriptors() {
    QThreadPool::globalInstance()->waitForDone(5000);
    std::map<int, std::string> open;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) {
        return open;
    }
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        // "." and ".." have no digits, so strtol leaves end at the start of the name.
        if (end == entry->d_name || *end != '\0' || fd == own) {
            continue;
        }
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        char target[4096];
        // readlink writes no terminating NUL, so the string is built from the returned length.
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        open[static_cast<int>(fd)] = n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "?";
    }
    ::closedir(dir);
    return open;
}

std::string LeftOpen(const std::map<int, std::string>& before,
                     const std::map<int, std::string>& after) {
    std::ostringstream out;
    for (const auto& [fd, target] : after) {
        // Qt's MIME database opens its cache the first time a file dialog's listing asks
        // for a type by name, on the dialog's own time, and keeps it for the process.
        if (target.rfind("/usr/share/mime/", 0) == 0) {
            continue;
        }
        // A reused number counts too: fd 7 as socket:[1] before and socket:[2] after is listed.
        const auto was = before.find(fd);
        if (was == before.end() || was->second != target) {
            out << "fd " << fd << " -> " << target << "\n";
        }
    }
    return out.str();
}

std::size_t ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return static_cast<std::size_t>(std::strtoull(line.c_str() + 6, nullptr, 10));
        }
    }
    return 0;
}

std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    // uordblks leaves out the blocks malloc maps directly; hblkhd adds them.
    return info.uordblks + info.hblkhd;
}

}  // namespace hardening
