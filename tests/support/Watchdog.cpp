#include "support/Watchdog.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// Ends the processes this one started (a server of the test's, such as nginx): they would
// outlive it and keep the test's output open, so that its runner went on waiting for it.
void EndChildren() {
    const pid_t self = ::getpid();
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return;
    }
    while (const dirent* e = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(e->d_name, &end, 10);
        if (pid <= 0 || *end != '\0') {
            continue;
        }
        std::ifstream in(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(in, stat);
        // The parent's number is the second field after the name, which ends at the last ')'.
        const std::size_t name = stat.rfind(')');
        if (name == std::string::npos) {
            continue;
        }
        char state = 0;
        long parent = 0;
        if (std::sscanf(stat.c_str() + name + 1, " %c %ld", &state, &parent) == 2 &&
            parent == self) {
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        }
    }
    ::closedir(proc);
}

}  // namespace

Watchdog::Watchdog(std::chrono::seconds limit) : limit_(limit), thread_([this] { Watch(); }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Watchdog::Enter(std::string step) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        step_ = std::move(step);
        ++serial_;
        inStep_ = true;
    }
    changed_.notify_all();
}

void Watchdog::Leave() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++serial_;
        inStep_ = false;
    }
    changed_.notify_all();
}

void Watchdog::Watch() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopping_) {
        if (!inStep_) {
            changed_.wait(lock, [this] { return stopping_ || inStep_; });
            continue;
        }
        const std::uint64_t serial = serial_;
        if (!changed_.wait_for(lock, limit_, [&] { return stopping_ || serial_ != serial; })) {
            // The step is still running on the test's thread: no test framework call is
            // safe from here, so the report goes straight out and the process ends.
            std::fprintf(stderr, "No answer within %lld s: %s\n",
                         static_cast<long long>(limit_.count()), step_.c_str());
            std::fflush(stderr);
            EndChildren();
            std::_Exit(1);
        }
    }
}
