#include "platform/rtl/DiskWriter.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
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

    // A wait starts (+1) or ends (-1). Counted under the lock that a finished job takes,
    // so that a job ends either before the wait asks its condition or with it counted.
    void Waiting(int change) {
        const std::lock_guard lock(mutex_);
        waiters_ += change;
    }

    std::uint64_t Finished() {
        const std::lock_guard lock(mutex_);
        return finished_;
    }

    // The plain wait, with no window: sleeps until a job has run since `seen`.
    void SleepPast(std::uint64_t seen) {
        std::unique_lock lock(mutex_);
        jobRan_.wait(lock, [&] { return finished_ != seen; });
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
        then();
    }

    // The installed wait, or none.
    std::function<void(DiskWait&)> Wait() {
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
            jobRan_.notify_all();
            const bool waited = waiters_ > 0;
            lock.unlock();
            // Whoever waits asks its condition again; a job that no one waits for (a
            // download's block while its chunks still find room) wakes no one.
            if (waited) {
                Deliver([] { RecheckDiskWaits(); });
            }
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable jobAdded_;
    std::condition_variable jobRan_;
    std::deque<std::function<void()>> jobs_;
    std::uint64_t handed_ = 0;
    std::uint64_t finished_ = 0;
    bool ending_ = false;
    int waiters_ = 0;
    std::mutex hooksMutex_;
    DiskWaitHooks hooks_;
    std::thread thread_;
};

// The waits under way, innermost last; only the waiting thread touches them.
std::vector<DiskWait*> waits;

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

void WaitForDisk(const std::function<bool()>& done) {
    if (const auto wait = Disk().Wait()) {
        DiskWait under{done, {}};
        Disk().Waiting(+1);
        waits.push_back(&under);
        struct Leave {
            DiskWait* under;
            ~Leave() {
                waits.erase(std::find(waits.begin(), waits.end(), under));
                Disk().Waiting(-1);
            }
        } leave{&under};
        if (!done()) {
            wait(under);
        }
        return;
    }
    for (;;) {
        const std::uint64_t seen = Disk().Finished();
        if (done()) {
            return;
        }
        Disk().SleepPast(seen);
    }
}

void RecheckDiskWaits() {
    const std::vector<DiskWait*> now = waits;
    for (DiskWait* wait : now) {
        if (wait->end && wait->done()) {
            wait->end();
        }
    }
}

bool DiskIdle() {
    return Disk().Idle();
}

}  // namespace rtl
