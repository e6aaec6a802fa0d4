#pragma once
// The web server the benchmarks measure against: it listens on 127.0.0.x port 80 inside
// the private network namespace and serves from a process of its own, so that its work
// counts neither in the benchmark's processor time nor in its peak memory.
//
// Each connection is served to its end before the next is taken: read the request line,
// send the reply in large writes, half-close, and wait for the client to close. The reply
// to "GET /bytes/N" is the first N bytes of the pattern (Pattern.h); to any other path,
// the small page; to a path under "/big/", the big page. The clients under test go one connection
// at a time, so one at a time is all the server needs, and it is the same server for every client.
//
// Silent addresses are listened on but never accepted: the kernel completes the
// connection and takes the request, and nothing ever answers.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Pattern.h"

namespace bench {

struct ServerSetup {
    std::vector<std::string> pageAddresses;    // served, port 80
    std::vector<std::string> silentAddresses;  // listened on, never answered, port 80
    std::string page;                          // the reply to any other path
    std::string bigPage;                       // the reply to a path under /big/
    std::size_t maxPatternBytes = 0;           // the largest N that /bytes/N may ask for
    PatternKind patternKind = PatternKind::Text;
    int lifetimeSeconds = 600;  // the server ends after this, whatever happens
};

class LoopbackServer {
  public:
    // Listens at once and starts the server process; call before any thread exists.
    // Throws std::runtime_error when an address cannot be listened on.
    explicit LoopbackServer(ServerSetup setup);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Connections served to their end, and reply bytes sent, so far.
    std::uint64_t Served() const;
    std::uint64_t BytesSent() const;
    // Waits, at most `ms`, until `n` connections have been served.
    bool WaitServed(std::uint64_t n, int ms = 5000) const;

  private:
    struct Shared {
        std::atomic<std::uint64_t> served{0};
        std::atomic<std::uint64_t> bytesSent{0};
    };
    [[noreturn]] void Serve(int controlFd);

    ServerSetup setup_;
    std::vector<int> listeners_;
    std::vector<int> silent_;
    Shared* shared_ = nullptr;
    pid_t child_ = -1;
    int control_ = -1;  // closing it tells the server to end
};

}  // namespace bench
