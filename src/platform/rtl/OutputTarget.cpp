#include "platform/rtl/OutputTarget.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <random>

#include "platform/rtl/FileCalls.h"

namespace rtl {

namespace {

constexpr int kMostLinks = 40;
// What of the target's name the new file's name keeps: room is left for the suffix in a
// name of the system's greatest length.
constexpr std::size_t kKeptNameBytes = 200;
constexpr int kNameTries = 100;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LinkText(const std::string& link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Six letters or digits: with O_EXCL a name that is taken is only tried again, so they
// need not be unguessable, only unlikely to meet another writer's.
std::string Suffix() {
    static constexpr char kLetters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937_64 random = [] {
        std::uint64_t seed = 0;
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
            seed = static_cast<std::uint64_t>(
                       std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   static_cast<std::uint64_t>(::getpid());
        }
        return std::mt19937_64(seed);
    }();
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return suffix;
}

// The file that `name` stands for once its symbolic links are followed, a relative link
// from the folder that holds it. A link to nothing stands for the file it names, so that
// creating it leaves the link in place. Stops after 40 links, as the system does; the
// name then left makes the open fail as the system's would.
std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int i = 0; i < kMostLinks; ++i) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        const std::string text = LinkText(path);
        if (text.empty()) {
            return path;
        }
        path = text.front() == '/' ? text : FolderOf(path) + "/" + text;
    }
    return path;
}

// Creates a new, empty file with `mode` (less the umask) in the folder of `target`, under
// a hidden name of its own made from `target`'s (".name.XXXXXX"), and opens it for writing.
// Hidden, so that a file dialog lists no half-made file, and a file left behind where the
// disk vanished is not taken for one of the user's. Returns the descriptor and sets `made`
// to the new file's name; -1 with errno when the folder takes no new file.
int CreateBeside(const std::string& target, mode_t mode, std::string& made) {
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size()).substr(0, kKeptNameBytes);
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = folder + "." + base + "." + Suffix();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            made = name;
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The new file takes the old one's owner and mode (in this order, since giving a file
// away clears its set-user-ID bit). What cannot be kept stays as the new file has it: an
// owner that only the system's administrator may give (a group the writer is in may be
// given), or a file system without modes.
void KeepOwnerAndMode(int made, const struct stat& old) {
    struct stat now {};
    if (::fstat(made, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(made, old.st_uid, old.st_gid) != 0) {
        static_cast<void>(::fchown(made, static_cast<uid_t>(-1), old.st_gid) == 0);
    }
    ::fchmod(made, old.st_mode & 07777);
}

}  // namespace

int TOutputTarget::Open(const std::string& name) {
    mode_ = TWriteMode::Replace;
    descriptor_ = -1;
    temporary_.clear();
    emptied_ = false;
    target_ = FollowLinks(name);
    // Non-blocking, so that a pipe nobody reads is refused rather than waited for.
    const int there = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat old {};
    if (there >= 0) {
        if (::fstat(there, &old) != 0) {
            const int error = errno;
            ::close(there);
            return error;
        }
        if (!S_ISREG(old.st_mode)) {
            ::fcntl(there, F_SETFL, ::fcntl(there, F_GETFL) & ~O_NONBLOCK);
            mode_ = TWriteMode::Through;
            descriptor_ = there;
            return 0;
        }
    } else if (errno != ENOENT) {
        return errno;
    }
    // The new file may be read by no one else until it takes the old one's mode; a file
    // made afresh gets the mode the umask gives any new file.
    const int made = CreateBeside(target_, there >= 0 ? 0600 : 0666, temporary_);
    if (made < 0) {
        const int error = errno;
        if (there >= 0 && (error == EACCES || error == EPERM)) {
            // The folder takes no new file, but the file itself may be written.
            mode_ = TWriteMode::EmptyFirst;
            descriptor_ = there;
            return 0;
        }
        if (there >= 0) {
            ::close(there);
        }
        return error;
    }
    if (there >= 0) {
        ::close(there);
        KeepOwnerAndMode(made, old);
    }
    descriptor_ = made;
    return 0;
}

namespace {

// How much of a new file is written before the disk is set writing it out.
constexpr std::size_t kWritebackBytes = 1024 * 1024;

}  // namespace

int TOutputTarget::Write(std::string_view bytes) {
    FileCalls& calls = Calls();
    const std::size_t written = bytes.size();
    if (mode_ == TWriteMode::EmptyFirst && !emptied_ && !bytes.empty()) {
        if (calls.Ftruncate(descriptor_, 0) != 0) {
            return errno;
        }
        emptied_ = true;
    }
    while (!bytes.empty()) {
        const ssize_t n = calls.Write(descriptor_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return EIO;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    // The new file is flushed before it takes the old one's place: its pages go to the
    // disk while the rest arrives, a MiB at a time, not all of them at that flush.
    if (mode_ == TWriteMode::Replace) {
        unsent_ += written;
        if (unsent_ >= kWritebackBytes) {
            unsent_ = 0;
            calls.StartWriteback(descriptor_);
        }
    }
    return 0;
}

int TOutputTarget::Finish(int error) {
    FileCalls& calls = Calls();
    auto note = [&error](bool failed) {
        if (failed && error == 0) {
            error = errno != 0 ? errno : EIO;
        }
    };
    errno = 0;
    note(error == 0 && mode_ == TWriteMode::EmptyFirst && !emptied_ &&
         calls.Ftruncate(descriptor_, 0) != 0);
    // The new file's bytes are on the disk before its name is: after a crash the name
    // holds the old file or the new one, never a new one without its bytes. A file system
    // that keeps no such promise says EINVAL.
    if (error == 0 && mode_ == TWriteMode::Replace && calls.Fdatasync(descriptor_) != 0 &&
        errno != EINVAL) {
        note(true);
    }
    note(calls.Close(descriptor_) != 0);
    descriptor_ = -1;
    if (mode_ == TWriteMode::Replace) {
        note(error == 0 && calls.Rename(temporary_.c_str(), target_.c_str()) != 0);
        if (error != 0) {
            calls.Unlink(temporary_.c_str());
        }
    }
    return error;
}

void TOutputTarget::Abandon() {
    if (descriptor_ < 0) {
        return;
    }
    FileCalls& calls = Calls();
    calls.Close(descriptor_);
    descriptor_ = -1;
    if (mode_ == TWriteMode::Replace) {
        calls.Unlink(temporary_.c_str());
    }
}

}  // namespace rtl
