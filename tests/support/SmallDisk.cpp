/*
 * Gives a test a tmpfs that can be filled to an exact number of free bytes. The constructor moves
 * the thread into its own mount namespace, makes a folder and mounts the disk there; a failure is
 * kept as text instead of thrown. root_ and mounted_ record how far it got, and the destructor
 * undoes that much.
 */
#include "support/SmallDisk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Reads errno, so it must be called before anything else can change it.
std::string Failure(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// Once per thread: a mount namespace of its own, whose mounts reach no other.
std::string OwnMountNamespace() {
    // The lambda runs at the first call on each thread and its result is kept: later disks share
    // the namespace, and a failure is not tried again.
    thread_local std::string why = [] {
        if (::unshare(CLONE_NEWNS) != 0) {
            return Failure("no mount namespace of its own (run inside scripts/netns): unshare");
        }
        // In a chroot the root is no mount of its own, and saying so of it fails with
        // EINVAL. The disk is mounted all the same: the mounts outside the chroot are out of
        // reach, and what a mount here reaches, the unmount at the end reaches as well.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 &&
            errno != EINVAL) {
            return Failure("the mounts cannot be made private");
        }
        return std::string();
    }();
    return why;
}

}  // namespace

SmallDisk::SmallDisk(std::uint64_t bytes) {
    unavailable_ = OwnMountNamespace();
    if (!unavailable_.empty()) {
        return;
    }
    char pattern[] = "/tmp/tarvolin-disk-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        unavailable_ = Failure("mkdtemp");
        return;
    }
    // Set before the mount, so that the destructor removes the folder even when the mount fails.
    root_ = pattern;
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755,huge=never";
    if (::mount("tarvolin-test", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) !=
        0) {
        unavailable_ = Failure("mount tmpfs");
        return;
    }
    mounted_ = true;
}

SmallDisk::~SmallDisk() {
    // The unmount comes first because rmdir fails on a mount point; detaching works even while
    // files on the disk are open.
    if (mounted_) {
        ::umount2(root_.c_str(), MNT_DETACH);
    }
    if (!root_.empty()) {
        ::rmdir(root_.c_str());
    }
}

std::string SmallDisk::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = Path(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

std::uint64_t SmallDisk::Free() const {
    struct statvfs s {};
    if (::statvfs(root_.c_str(), &s) != 0) {
        return 0;
    }
    return static_cast<std::uint64_t>(s.f_bavail) * s.f_frsize;
}

std::uint64_t SmallDisk::BlockSize() const {
    struct statvfs s {};
    return ::statvfs(root_.c_str(), &s) == 0 ? s.f_frsize : 0;
}

bool SmallDisk::LeaveFree(std::uint64_t bytes) const {
    const std::uint64_t block = BlockSize();
    const std::uint64_t free = Free();
    // Space is used up in whole blocks. With blocks of 4096 bytes, 8192 can be left free, but 5000
    // leaves a remainder of 904 and is refused. Testing for 0 first avoids a division by zero.
    if (block == 0 || bytes % block != 0 || free < bytes) {
        return false;
    }
    // Appending lets a later call with a smaller target lengthen the same filler.
    const int fd = ::open(Path("filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    const std::string blocks(64 * block, 'f');
    std::uint64_t left = free - bytes;
    while (left > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, blocks.size()));
        if (::write(fd, blocks.data(), n) != static_cast<ssize_t>(n)) {
            break;
        }
        left -= n;
    }
    ::close(fd);
    // Measured afresh, so a write that was cut short shows up as false.
    return Free() == bytes;
}

std::vector<std::string> SmallDisk::Names() const {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(root_.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}
