#include "support/Watchdog.h"

#include <cstdio>
#include <cstdlib>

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
            std::_Exit(1);
        }
    }
}
