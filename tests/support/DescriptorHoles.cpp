/*
 * Plugs the gaps in the descriptor table by opening "/" until a number above the highest one in
 * use comes back.
 */
#include "support/DescriptorHoles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

DescriptorHoles::DescriptorHoles() {
    int highest = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    }
    for (;;) {
        // open gives the lowest free number: with 0, 1, 2 and 5 open, it fills 3 and 4, then gets
        // 6.
        const int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0 || fd > highest) {
            top_ = fd;
            if (fd >= 0) {
                ::close(fd);
            }
            return;
        }
        fillers_.push_back(fd);
    }
}

DescriptorHoles::~DescriptorHoles() {
    for (const int fd : fillers_) {
        ::close(fd);
    }
}
