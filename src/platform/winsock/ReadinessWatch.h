#pragma once
// Tells the layer's sockets when the kernel has news for them: one epoll set that holds
// every socket, watched by the event loop as one descriptor.
//
// Each socket is added once, edge-triggered, for reading and writing, and never changed
// until it is closed: a socket hears of each change (data or the peer's close arrived,
// a connect ended, room to send again) once, and a socket that leaves data in the kernel
// is not told of it again. So nothing has to be switched on and off as a socket's
// read-ahead fills and empties, and the loop does not wake for a socket that waits for
// its own recv. The price is the one rule for the sockets: read the kernel again, before
// waiting for the next word, whenever what was read ahead is used up.
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class QSocketNotifier;

namespace winsock {

class ReadinessWatch {
  public:
    // Told of readiness: readable (data, end or error), writable (connect ended, or room),
    // and whether the socket may have an error or a hang-up to tell (without it, a connect
    // that has ended has succeeded).
    using Listener = std::function<void(bool readable, bool writable, bool troubled)>;

    ReadinessWatch();
    ~ReadinessWatch();
    ReadinessWatch(const ReadinessWatch&) = delete;
    ReadinessWatch& operator=(const ReadinessWatch&) = delete;

    // The set is made when the layer starts and closed when it is cleaned up, so that
    // its descriptor is one of the layer's own, not one per socket.
    void Open();
    void Shut();

    // Watches `fd` until Forget(); 0 when it cannot (no event loop yet, or the kernel
    // refused). What is already ready is told at the next pass of the loop.
    std::uint64_t Watch(int fd, Listener listener);
    // Tells nothing more under `key`; the socket's close takes it out of the set.
    void Forget(std::uint64_t key);

    // Whether a pass is telling its news, or delivering what they gave rise to, now.
    bool Passing() const { return passing_ > 0; }
    // Runs at the end of every pass, to deliver what its news gave rise to.
    std::function<void()> afterPass;

  private:
    bool Ready();
    void Pass();

    int epoll_ = -1;
    int passing_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QSocketNotifier> retired_;
    std::uint64_t nextKey_ = 1;
    std::unordered_map<std::uint64_t, std::shared_ptr<Listener>> listeners_;
};

}  // namespace winsock
