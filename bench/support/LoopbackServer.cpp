/*
 * Forks a small page server and lets the parent watch and end it. The constructor opens every
 * listening socket before the fork, so an address that fails throws in the caller, and clients can
 * already queue in the kernel before the child first polls. Two things join the processes
 * afterwards: a pipe whose closing tells the child to end, and a shared mapping with counters that
 * the child raises and the parent reads. The destructor closes the pipe and reaps the child, by
 * force if it lingers.
 */
#include "support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "support/Pattern.h"

namespace bench {

namespace {

constexpr std::size_t kWrite = 1 << 20;  // bytes per send
constexpr int kConnectionSeconds = 10;   // no connection holds the server longer

// Returns a listening socket that the caller must close; when an address is refused, the socket is
// closed before the throw.
int Listen(const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    // Lets a new run bind the port while connections of the previous one still linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(80);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0 || ::listen(fd, 128) != 0) {
        // Copied before close(), which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw std::runtime_error("cannot listen on " + address + ":80: " + why +
                                 " (run it inside scripts/netns)");
    }
    return fd;
}

// A recv or send blocked for this long fails, and the loops around those calls then end.
void SetTimeouts(int fd, int seconds) {
    const ::timeval t{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t);
}

// The path of "GET <path> ..." up to the first space, CR or LF.
std::string PathOf(const std::string& request) {
    if (request.rfind("GET ", 0) != 0) {
        return {};
    }
    // For "GET /bytes/64 HTTP/1.1" the search from 4 stops at the space at 13, and 13 - 4 = 9
    // characters give "/bytes/64".
    const std::size_t end = request.find_first_of(" \r\n", 4);
    return request.substr(4, end == std::string::npos ? std::string::npos : end - 4);
}

// Loops because send may take fewer bytes than it is offered. The counter grows with each partial
// send, so the parent can follow a reply under way, and a reply that breaks off still counts what
// went out. MSG_NOSIGNAL turns a vanished client into an error return, where SIGPIPE would by
// default end the whole server.
bool SendAll(int fd, const char* data, std::size_t size, std::atomic<std::uint64_t>& sent) {
    std::size_t at = 0;
    while (at < size) {
        const ssize_t n = ::send(fd, data + at, std::min(kWrite, size - at), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        at += static_cast<std::size_t>(n);
        sent += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

LoopbackServer::LoopbackServer(ServerSetup setup) : setup_(std::move(setup)) {
    for (const std::string& a : setup_.pageAddresses) {
        listeners_.push_back(Listen(a));
    }
    for (const std::string& a : setup_.silentAddresses) {
        silent_.push_back(Listen(a));
    }
    void* shared =
        ::mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) {
        throw std::runtime_error(std::string("mmap: ") + std::strerror(errno));
    }
    // Built in the shared mapping before the fork, so that both processes see the same counters;
    // an ordinary member would become a separate copy in each.
    shared_ = new (shared) Shared();
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    // Only the calling thread goes on in the child, so a lock held by another thread at this
    // moment would stay locked there for good.
    child_ = ::fork();
    if (child_ < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    // The child drops its copy of the write end, or the parent's close would never show as a
    // hangup on the pipe. Serve does not return, so the child never runs the parent's steps below.
    if (child_ == 0) {
        ::close(pipeFds[1]);
        Serve(pipeFds[0]);
    }
    ::close(pipeFds[0]);
    control_ = pipeFds[1];
    // The listeners are the server's; the silent ones stay here, never accepted.
    for (int fd : listeners_) {
        ::close(fd);
    }
    listeners_.clear();
}

LoopbackServer::~LoopbackServer() {
    ::close(control_);
    int status = 0;
    // Up to 200 looks 10 ms apart, about 2 s. If the loop reaps the child, the waitpid after it
    // returns -1 and not 0, so no signal is sent to a process id that is no longer the child's.
    for (int i = 0; i < 200 && ::waitpid(child_, &status, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (::waitpid(child_, &status, WNOHANG) == 0) {
        ::kill(child_, SIGKILL);
        ::waitpid(child_, &status, 0);
    }
    for (int fd : silent_) {
        ::close(fd);
    }
    shared_->~Shared();
    ::munmap(shared_, sizeof(Shared));
}

std::uint64_t LoopbackServer::Served() const {
    return shared_->served.load();
}

std::uint64_t LoopbackServer::BytesSent() const {
    return shared_->bytesSent.load();
}

// Counts sleeps of 1 ms and not clock time, so the real wait can run somewhat over ms. The last
// read catches a connection that ends during the final sleep.
bool LoopbackServer::WaitServed(std::uint64_t n, int ms) const {
    for (int waited = 0; Served() < n && waited < ms; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Served() >= n;
}

// Runs only in the child and leaves through _exit, which skips the exit handlers and the flushing
// of stdio buffers inherited from the parent.
void LoopbackServer::Serve(int controlFd) {
    // A name of its own, so that a profile tells the server from the client.
    ::prctl(PR_SET_NAME, "bench-server");
    // Closes only the child's copies; the parent's keep these addresses listening.
    for (int fd : silent_) {
        ::close(fd);
    }
    std::unique_ptr<char[]> pattern;
    // Made once before the first connection, so that no reply waits for its bytes to be generated.
    if (setup_.maxPatternBytes > 0) {
        pattern = std::make_unique<char[]>(setup_.maxPatternBytes);
        FillPattern(setup_.patternKind, 0, pattern.get(), setup_.maxPatternBytes);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(setup_.lifetimeSeconds);
    std::vector<::pollfd> fds;
    // The control pipe must stay at index 0: the loop below takes every later entry for a
    // listener.
    fds.push_back({controlFd, POLLIN, 0});
    for (int fd : listeners_) {
        fds.push_back({fd, POLLIN, 0});
    }
    while (std::chrono::steady_clock::now() < deadline) {
        // The timeout of 1000 ms brings an idle server back to check its deadline about once a
        // second.
        if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) {
            break;
        }
        // The parent writes nothing to the pipe, so an event here means its end was closed, which
        // the kernel also does if the parent dies.
        if (fds[0].revents != 0) {
            break;  // the benchmark has ended
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if ((fds[i].revents & POLLIN) == 0) {
                continue;
            }
            const int fd = ::accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                continue;
            }
            SetTimeouts(fd, kConnectionSeconds);
            std::string request;
            char buffer[4096];
            // Stops at the first line end, a failed or empty read, or 8192 bytes. The last append
            // may overshoot, to at most 8191 + 4096 = 12287 bytes.
            while (request.find("\r\n") == std::string::npos && request.size() < 8192) {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    break;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
            const std::string path = PathOf(request);
            bool sent = false;
            if (path.rfind("/bytes/", 0) == 0) {
                // The number starts after the 7 characters of "/bytes/". With a limit of 500,
                // "/bytes/1000" sends 500 bytes, and a path with no number there sends none. With
                // a limit of 0 the pattern is null, but the size is then 0 and SendAll never reads
                // it.
                const std::size_t size = std::min<std::size_t>(
                    std::strtoull(path.c_str() + 7, nullptr, 10), setup_.maxPatternBytes);
                sent = SendAll(fd, pattern.get(), size, shared_->bytesSent);
            } else if (path.rfind("/big/", 0) == 0) {
                sent =
                    SendAll(fd, setup_.bigPage.data(), setup_.bigPage.size(), shared_->bytesSent);
            } else {
                sent = SendAll(fd, setup_.page.data(), setup_.page.size(), shared_->bytesSent);
            }
            if (sent) {
                // Half-close, then read until the client goes: a close over unread bytes of
                // the request (a client's headers) would reset the connection.
                ::shutdown(fd, SHUT_WR);
                while (::recv(fd, buffer, sizeof buffer, 0) > 0) {
                }
            }
            ::close(fd);
            // Raised after the close, so whoever sees the new count also sees this connection's
            // bytes in bytesSent. A connection whose reply broke off counts too.
            ++shared_->served;
        }
    }
    ::_exit(0);
}

}  // namespace bench
