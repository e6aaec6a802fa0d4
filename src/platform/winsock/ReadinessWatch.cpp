#include "platform/winsock/ReadinessWatch.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <vector>

namespace winsock {

ReadinessWatch::ReadinessWatch() = default;

ReadinessWatch::~ReadinessWatch() {
    Shut();
}

void ReadinessWatch::Open() {
    if (epoll_ < 0) {
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    }
}

void ReadinessWatch::Shut() {
    listeners_.clear();
    if (notifier_ && passing_ > 0) {
        // Shut from a handler that this notifier's activation runs: it goes when the pass
        // ends, not under the activation.
        notifier_->setEnabled(false);
        retired_ = std::move(notifier_);
    }
    notifier_.reset();
    if (epoll_ >= 0) {
        ::close(epoll_);
        epoll_ = -1;
    }
}

bool ReadinessWatch::Ready() {
    if (notifier_) {
        return true;
    }
    if (QCoreApplication::instance() == nullptr) {
        return false;
    }
    Open();
    if (epoll_ < 0) {
        return false;
    }
    notifier_ = std::make_unique<QSocketNotifier>(epoll_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this]() { Pass(); });
    return true;
}

std::uint64_t ReadinessWatch::Watch(int fd, Listener listener) {
    if (fd < 0 || !Ready()) {
        return 0;
    }
    const std::uint64_t key = nextKey_++;
    epoll_event e{};
    e.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP | EPOLLET;
    e.data.u64 = key;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
        return 0;
    }
    listeners_.emplace(key, std::make_shared<Listener>(std::move(listener)));
    return key;
}

void ReadinessWatch::Forget(std::uint64_t key) {
    listeners_.erase(key);
}

void ReadinessWatch::Pass() {
    // Counts the passes under way; the last one to end deletes a notifier that Shut()
    // retired while its activation was still being handled.
    struct Passing {
        ReadinessWatch& watch;
        explicit Passing(ReadinessWatch& w) : watch(w) { ++watch.passing_; }
        ~Passing() {
            if (--watch.passing_ == 0) {
                watch.retired_.reset();
            }
        }
    } passing(*this);
    constexpr int kMax = 64;
    epoll_event events[kMax];
    int n = 0;
    do {
        n = epoll_ >= 0 ? ::epoll_wait(epoll_, events, kMax, 0) : 0;
        // A listener may forget itself or another socket: each is looked up as it is told.
        for (int i = 0; i < n; ++i) {
            const auto it = listeners_.find(events[i].data.u64);
            if (it == listeners_.end()) {
                continue;
            }
            const std::shared_ptr<Listener> listener = it->second;
            const std::uint32_t got = events[i].events;
            (*listener)((got & (EPOLLIN | EPOLLRDHUP | EPOLLHUP | EPOLLERR)) != 0,
                        (got & (EPOLLOUT | EPOLLHUP | EPOLLERR)) != 0,
                        (got & (EPOLLHUP | EPOLLERR)) != 0);
        }
    } while (n == kMax);
    // The handlers that run here may open a loop of their own, which runs passes too.
    if (afterPass) {
        afterPass();
    }
}

}  // namespace winsock
