/*
 * Works out which path an output really lands on and makes a uniquely named file next to it. The
 * result of FollowLinks serves as the target of CreateBeside, so the new file shares the real
 * file's folder, not the link's, and can be renamed over it.
 */
#include "platform/rtl/Replacement.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <random>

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
    // The root keeps its slash, as cutting there would leave nothing: "/b" gives "/", "/a/b" gives
    // "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LinkText(const std::string& link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    // readlink cuts a long text without an error, so a full buffer counts as failure. The empty
    // result makes FollowLinks stop at the link itself.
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
        // The call does not wait for the system's random pool; if it yields too little, the clock
        // mixed with the process number seeds the generator.
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
            seed = static_cast<std::uint64_t>(
                       std::chrono::steady_clock::now().time_since_epoch().count()) ^
                   static_cast<std::uint64_t>(::getpid());
        }
        return std::mt19937_64(seed);
    }();
    std::string suffix;
    for (int i = 0; i < 6; ++i) {
        // The size less one leaves out the terminating zero byte.
        suffix.push_back(kLetters[random() % (sizeof kLetters - 1)]);
    }
    return suffix;
}

}  // namespace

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
        // A link /data/out holding "x/log" leads to /data/x/log, which is then checked for being a
        // link in turn.
        path = text.front() == '/' ? text : FolderOf(path) + "/" + text;
    }
    return path;
}

int CreateBeside(const std::string& target, mode_t mode, std::string& made) {
    const std::size_t slash = target.rfind('/');
    // The folder keeps its slash or is empty, so plain joining works: "a/b.txt" may become
    // "a/b.txt.Xy12Zq".
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = target.substr(folder.size()).substr(0, kKeptNameBytes);
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = folder + base + "." + Suffix();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            made = name;
            return fd;
        }
        // Only a taken name is worth another try; for other failures errno is left as open set it.
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace rtl
