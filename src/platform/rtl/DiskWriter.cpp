#include "platform/rtl/DiskWriter.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace rtl {

namespace {

class DiskThread {
  public:
    ~DiskThread() {
        // The program ends: what was handed over is still written, so that a file left to
        // the disk takes its place or is removed, never left half made.
        {
            const std::lock_guard lock(mutex_);
            ending_ = true;
        }
        jobAdded_.notify_all();
        if (thread_.joinable()) {
            thread_.join();
        }
    }

    void Hand(std::function<void()> job) {
        {
            const std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            ++handed_;
            if (!thread_.joinable()) {
                thread_ = std::thread([this] { Run(); });
            }
        }
        jobAdded_.notify_one();
    }

    bool Idle() {
        const std::lock_guard lock(mutex_);
        return finished_ == handed_;
    }

    // Delivers `then` once every job handed over has run: at once when none is left.
    void WhenIdle(std::function<void()> then) {
        {
            const std::lock_guard lock(mutex_);
            if (finished_ != handed_) {
                whenIdle_.push_back(std::move(then));
                return;
            }
        }
        Deliver(std::move(then));
    }

    // The plain wait, with no window: runs what the disk's thread delivers until `wait`
    // is ended, and sleeps while nothing is delivered.
    void SleepUntil(TWait& wait) {
        std::unique_lock lock(mutex_);
        while (!wait.Ended()) {
            delivered_.wait(lock, [this] { return !deliveries_.empty(); });
            std::function<void()> then = std::move(deliveries_.front());
            deliveries_.pop_front();
            lock.unlock();
            then();
            then = nullptr;
            lock.lock();
        }
    }

    void SetHooks(DiskWaitHooks hooks) {
        const std::lock_guard lock(hooksMutex_);
        hooks_ = std::move(hooks);
    }

    void Deliver(std::function<void()> then) {
        std::unique_lock lock(hooksMutex_);
        if (hooks_.deliver) {
            hooks_.deliver(std::move(then));
            return;
        }
        lock.unlock();
        {
            const std::lock_guard queued(mutex_);
            deliveries_.push_back(std::move(then));
        }
        delivered_.notify_all();
    }

    // The installed wait, or none.
    std::function<void(TWait&)> Wait() {
        const std::lock_guard lock(hooksMutex_);
        return hooks_.wait;
    }

  private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            jobAdded_.wait(lock, [this] { return ending_ || !jobs_.empty(); });
            if (jobs_.empty()) {
                return;
            }
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            job();
            job = nullptr;
            lock.lock();
            ++finished_;
            if (finished_ == handed_ && !whenIdle_.empty()) {
                std::vector<std::function<void()>> idle = std::move(whenIdle_);
                whenIdle_.clear();
                lock.unlock();
                for (std::function<void()>& then : idle) {
                    Deliver(std::move(then));
                }
                lock.lock();
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::deque<std::function<void()>> jobs_;
    std::uint64_t handed_ = 0;
    std::uint64_t finished_ = 0;
    bool ending_ = false;
    std::vector<std::function<void()>> whenIdle_;
    // What is delivered when no hooks are installed, for the plain wait to run.
    std::condition_variable delivered_;
    std::deque<std::function<void()>> deliveries_;
    std::mutex hooksMutex_;
    DiskWaitHooks hooks_;
    std::thread thread_;
};

DiskThread& Disk() {
    static DiskThread disk;
    return disk;
}

}  // namespace

void InstallDiskWait(DiskWaitHooks hooks) {
    Disk().SetHooks(std::move(hooks));
}

void HandToDisk(std::function<void()> job) {
    Disk().Hand(std::move(job));
}

void DeliverFromDisk(std::function<void()> then) {
    Disk().Deliver(std::move(then));
}

void WaitForDisk(TWait& wait) {
    if (wait.Ended()) {
        return;
    }
    if (const auto hook = Disk().Wait()) {
        hook(wait);
        return;
    }
    Disk().SleepUntil(wait);
}

void WaitUntilDiskIdle() {
    // Shared with the delivered end, which may come after a wait that the program's end cut
    // short.
    const auto idle = std::make_shared<TWait>();
    Disk().WhenIdle([idle] { idle->End(); });
    WaitForDisk(*idle);
}

bool DiskIdle() {
    return Disk().Idle();
}

}  // namespace rtl
