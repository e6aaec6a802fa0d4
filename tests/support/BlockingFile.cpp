/*
 * Holds whoever opens the file by a write lease and notes whether that was the GUI thread. An open
 * that meets the lease raises a signal; its handler writes a byte into a pipe, and the watcher
 * thread reads it, looks at the GUI thread and gives the lease up. The destructor ends the watcher
 * through the same pipe.
 */
#include "support/BlockingFile.h"

#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

namespace {

constexpr int kMostDescriptors = 4096;
// For each leased descriptor, the pipe that its lease's notices go to, plus one (0: none).
std::atomic<int> noticeFor[kMostDescriptors];

int NoticeSignal() {
    return SIGRTMIN + 4;
}

void OnLeaseBreak(int, siginfo_t* info, void*) {
    const int fd = info->si_fd;
    if (fd >= 0 && fd < kMostDescriptors) {
        // A write end of 7 is stored as 8 and comes back as 7; an empty slot gives -1 and is
        // passed over.
        const int to = noticeFor[fd].load() - 1;
        if (to >= 0) {
            // The signal may land between a failed call and the reading of its errno, which write
            // could change.
            const int saved = errno;
            static_cast<void>(::write(to, "!", 1) == 1);
            errno = saved;
        }
    }
}

std::string Reason(const char* what) {
    return std::string(what) + ": " + ::strerror(errno);
}

// Whether the thread is inside a call that opens a file.
bool Opening(pid_t thread) {
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/syscall");
    // The first field is the number of the call the thread is blocked in. A running thread shows a
    // word instead, which does not parse, so neither comparison holds.
    long call = -1;
    in >> call;
    return call == SYS_openat || call == SYS_open;
}

}  // namespace

BlockingFile::BlockingFile(std::string path, const std::string& bytes)
    : path_(std::move(path)), guiThread_(static_cast<pid_t>(::syscall(SYS_gettid))) {
    // The temporary stream is closed by the end of this statement; a write lease is refused while
    // the file is open elsewhere.
    std::ofstream(path_, std::ios::binary) << bytes;
    struct sigaction action {};
    action.sa_sigaction = OnLeaseBreak;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(NoticeSignal(), &action, nullptr) != 0) {
        unavailable_ = Reason("sigaction");
        return;
    }
    if (::pipe2(notices_, O_CLOEXEC) != 0) {
        unavailable_ = Reason("pipe2");
        return;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0 || fd_ >= kMostDescriptors) {
        unavailable_ = Reason("open");
        return;
    }
    // Set before the lease is taken, since a notice may come at once after that.
    noticeFor[fd_].store(notices_[1] + 1);
    // With the default SIGIO, si_fd would not be filled in.
    if (::fcntl(fd_, F_SETSIG, NoticeSignal()) != 0) {
        unavailable_ = Reason("fcntl(F_SETSIG)");
        return;
    }
    if (::fcntl(fd_, F_SETLEASE, F_WRLCK) != 0) {
        unavailable_ = "no lease can be taken on a file in " + path_ + " here (" +
                       Reason("fcntl(F_SETLEASE)") + ")";
        return;
    }
    watcher_ = std::thread([this] { Watch(); });
}

BlockingFile::~BlockingFile() {
    if (notices_[1] >= 0) {
        static_cast<void>(::write(notices_[1], "", 1) == 1);  // a zero byte: the end
    }
    if (watcher_.joinable()) {
        // Joined before Release, so that the two threads never change fd_ at once.
        watcher_.join();
    }
    Release();
    for (int& p : notices_) {
        if (p >= 0) {
            ::close(p);
        }
    }
    ::unlink(path_.c_str());
}

void BlockingFile::Watch() {
    for (;;) {
        char notice = 0;
        const ssize_t n = ::read(notices_[0], &notice, 1);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0 || notice == '\0') {
            return;
        }
        // The lease is broken while the opener waits inside its open: where the GUI thread
        // is now tells whether it is the one.
        opened_ = true;
        heldGui_ = heldGui_.load() || Opening(guiThread_);
        Release();
    }
}

void BlockingFile::Release() {
    if (fd_ < 0) {
        return;
    }
    if (fd_ < kMostDescriptors) {
        noticeFor[fd_].store(0);
    }
    ::fcntl(fd_, F_SETLEASE, F_UNLCK);
    ::close(fd_);
    fd_ = -1;
}
