#pragma once
// A hosts file of the benchmark's own: the process moves into a mount namespace of its own
// and mounts a file over /etc/hosts there, so that host names resolve through the system's
// resolver as a user's do, to addresses on loopback, and nothing outside the process (and
// the processes it starts) sees them. Call before any thread is started.
#include <string>
#include <utility>
#include <vector>

namespace bench {

class PrivateHosts {
  public:
    // `entries`: name and IPv4 address. Check Ready() afterwards.
    explicit PrivateHosts(const std::vector<std::pair<std::string, std::string>>& entries);
    ~PrivateHosts();
    PrivateHosts(const PrivateHosts&) = delete;
    PrivateHosts& operator=(const PrivateHosts&) = delete;

    bool Ready() const { return ready_; }
    // Why it is not ready.
    const std::string& Why() const { return why_; }

  private:
    bool ready_ = false;
    std::string why_;
    std::string file_;
};

}  // namespace bench
