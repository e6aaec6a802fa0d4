/*
 * Plays one reply script to the clients that connect, from a background thread. Run() polls the
 * listener, the connections and an eventfd, takes new clients in through Accept() and moves each
 * connection along with Pump(). The test's thread reads the counters and request bytes, or waits
 * on changed_ for a count; mutex_ guards these and stop_. The connections are used by the server
 * thread alone, and the destructor joins it before closing the descriptors it polls.
 */
#include "support/server/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace testserver {

using Clock = std::chrono::steady_clock;

Script Reply(std::string bytes, Script::End end) {
    Script s;
    s.chunks.push_back(Chunk{Millis(0), std::move(bytes)});
    s.end = end;
    return s;
}

Script Pieces(const std::string& bytes, std::size_t size, Millis pause, Script::End end) {
    Script s;
    // Ten bytes with a size of 4 give chunks of 4, 4 and 2, each preceded by the pause, the first
    // included. The size must not be 0, or the loop would not advance; empty input gives no
    // chunks, just the end.
    for (std::size_t at = 0; at < bytes.size(); at += size) {
        s.chunks.push_back(Chunk{pause, bytes.substr(at, size)});
    }
    s.end = end;
    return s;
}

Script Silent() {
    Script s;
    s.end = Script::End::StaySilent;
    return s;
}

Script CloseOnAccept() {
    Script s;
    s.closeOnAccept = true;
    return s;
}

// The progress of one client: started, then chunk and sent moving through the script, then ended,
// then done. clientEof is independent of these, since a client may stop sending before or during
// the reply.
struct ScriptedServer::Connection {
    int fd = -1;
    std::size_t index = 0;    // into requests_
    bool started = false;     // the reply has begun
    std::size_t chunk = 0;    // the chunk being sent
    std::size_t sent = 0;     // bytes of it sent
    Clock::time_point due{};  // when the chunk may go
    bool ended = false;       // the script's end has been played
    bool clientEof = false;   // the client will send no more
    bool done = false;        // closed on our side
};

namespace {

// Resets the caller's variable, so a second call does nothing, and a filler_ of 0 or more can
// serve as the sign that the queue is still held.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

}  // namespace

ScriptedServer::ScriptedServer(std::string address, Script script, std::uint16_t port)
    : address_(std::move(address)), script_(std::move(script)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0) {
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    }
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    if (::inet_pton(AF_INET, address_.c_str(), &at.sin_addr) != 1) {
        // The destructor does not run for a constructor that throws, so each failure path closes
        // what is open by hand.
        CloseFd(listener_);
        throw std::runtime_error("not an IPv4 address: " + address_);
    }
    const bool holdQueue = script_.queueFullFor > Millis(0);
    if (::bind(listener_, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener_, holdQueue ? 0 : 64) != 0) {
        // The text is taken before the close, which may change errno.
        const std::string why = std::strerror(errno);
        CloseFd(listener_);
        throw std::runtime_error("cannot listen on " + address_ + ":" + std::to_string(port) +
                                 ": " + why);
    }
    // Port 0 lets the kernel choose; the real number is read back here, for port_ and for the
    // filler's connect below, which uses the same address.
    socklen_t size = sizeof at;
    ::getsockname(listener_, reinterpret_cast<::sockaddr*>(&at), &size);
    port_ = ntohs(at.sin_port);
    if (holdQueue) {
        // A backlog of 0 leaves room for one connection, which this one takes: it
        // completes at once (the queue is empty) and is not accepted until the time is up.
        filler_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (filler_ < 0 || ::connect(filler_, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0) {
            const std::string why = std::strerror(errno);
            CloseFd(filler_);
            CloseFd(listener_);
            throw std::runtime_error("cannot fill the accept queue: " + why);
        }
        queueFullUntil_ = Clock::now() + script_.queueFullFor;
    }
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // Started last, when the fields that the thread reads are set.
    thread_ = std::thread([this]() { Run(); });
}

ScriptedServer::~ScriptedServer() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    const std::uint64_t one = 1;
    // Ends the thread's poll at once instead of at its next timeout.
    [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    thread_.join();
    CloseFd(filler_);
    CloseFd(listener_);
    CloseFd(wake_);
}

std::size_t ScriptedServer::Accepted() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

std::size_t ScriptedServer::Served() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return served_;
}

std::size_t ScriptedServer::ClosedByClient() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return closedByClient_;
}

std::vector<std::string> ScriptedServer::Requests() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

// The count is passed by reference to a member and read only inside the predicate, where the lock
// is held. A count already reached returns true without waiting; false means that the time ran
// out.
bool ScriptedServer::WaitCount(const std::size_t& count, std::size_t n, Millis timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, timeout, [&]() { return count >= n; });
}

bool ScriptedServer::WaitAccepted(std::size_t n, Millis timeout) const {
    return WaitCount(accepted_, n, timeout);
}

bool ScriptedServer::WaitServed(std::size_t n, Millis timeout) const {
    return WaitCount(served_, n, timeout);
}

bool ScriptedServer::WaitClosedByClient(std::size_t n, Millis timeout) const {
    return WaitCount(closedByClient_, n, timeout);
}

void ScriptedServer::Run() {
    std::vector<Connection> connections;
    while (true) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) {
                break;
            }
        }
        // At most 100 ms asleep, so that no wait depends on a wake-up alone.
        Clock::time_point wakeAt = Clock::now() + Millis(100);
        if (filler_ >= 0) {
            if (Clock::now() >= queueFullUntil_) {
                EmptyQueue();
            } else {
                wakeAt = std::min(wakeAt, queueFullUntil_);
            }
        }
        std::vector<::pollfd> fds;
        fds.push_back({wake_, POLLIN, 0});
        // While the filler holds the queue the listener is polled for no events, so clients stay
        // unaccepted. The first two places are fixed, because the results are read below by index.
        fds.push_back({listener_, static_cast<short>(filler_ >= 0 ? 0 : POLLIN), 0});
        for (const Connection& c : connections) {
            if (c.done) {
                continue;
            }
            // A socket at its end stays readable, so asking for input again would make every poll
            // return at once.
            short events = c.clientEof ? 0 : POLLIN;
            if (c.started && !c.ended) {
                // Writability is asked for only when a chunk is due, since an idle socket is
                // nearly always writable and would keep the loop spinning. A later chunk shortens
                // the sleep instead.
                if (c.due <= Clock::now()) {
                    events |= POLLOUT;
                } else {
                    wakeAt = std::min(wakeAt, c.due);
                }
            }
            fds.push_back({c.fd, events, 0});
        }
        // The cast drops fractions and the added 1 makes up for it: a chunk due in 2.7 ms gives 2
        // + 1 = 3 ms, not a wake-up just too early. A time already past gives 1 ms.
        const auto wait = std::chrono::duration_cast<Millis>(wakeAt - Clock::now()).count();
        ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long long>(0, wait)) + 1);
        if ((fds[0].revents & POLLIN) != 0) {
            std::uint64_t count;
            // Reading resets the eventfd's counter; otherwise it would stay readable.
            [[maybe_unused]] const ssize_t n = ::read(wake_, &count, sizeof count);
        }
        if ((fds[1].revents & POLLIN) != 0) {
            Accept(connections);
        }
        // Pumped whatever poll reported, because a chunk may have fallen due by time alone. The
        // sockets are non-blocking, so an idle one does not hold up the others.
        for (Connection& c : connections) {
            if (!c.done) {
                Pump(c);
            }
        }
    }
    for (Connection& c : connections) {
        CloseFd(c.fd);
    }
}

void ScriptedServer::EmptyQueue() {
    // The queue held nothing but the server's own connection, which came first.
    int own = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    CloseFd(own);
    CloseFd(filler_);
}

void ScriptedServer::Accept(std::vector<Connection>& connections) {
    while (true) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        Connection c;
        c.fd = fd;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // The slot is added under the same lock, so the index matches it. An index stays valid
            // when requests_ grows, where a pointer might not.
            c.index = requests_.size();
            requests_.emplace_back();
            ++accepted_;
            if (script_.closeOnAccept) {
                ++served_;
            }
        }
        changed_.notify_all();
        if (script_.closeOnAccept) {
            CloseFd(c.fd);
            c.done = true;
        } else if (script_.start == Script::Start::AtOnce) {
            c.started = true;
            c.due = Clock::now() + (script_.chunks.empty() ? Millis(0) : script_.chunks[0].pause);
        }
        connections.push_back(c);
    }
}

// Takes one connection as far as it goes without blocking: reads all input, sends what is due,
// plays the script's end, and closes once nothing is left to do.
void ScriptedServer::Pump(Connection& c) {
    bool clientGone = false;
    // Read whatever the client sent; it is the request, and its end tells that it left.
    while (!c.clientEof) {
        char buffer[4096];
        const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            requests_[c.index].append(buffer, static_cast<std::size_t>(n));
            // The whole request so far is searched, so a line end split between two reads, "\r"
            // and then "\n", is still found.
            if (!c.started && script_.start == Script::Start::AfterRequestLine &&
                requests_[c.index].find("\r\n") != std::string::npos) {
                c.started = true;
                c.due =
                    Clock::now() + (script_.chunks.empty() ? Millis(0) : script_.chunks[0].pause);
            }
            continue;
        }
        // An error other than "nothing yet" or an interruption counts as the client leaving, like
        // an orderly end. Setting clientEof ends further reads, so a client is counted once.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            c.clientEof = true;
            clientGone = true;
        }
        break;
    }
    if (clientGone) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++closedByClient_;
        }
        changed_.notify_all();
    }
    // Send what is due.
    while (c.started && !c.ended && c.due <= Clock::now()) {
        if (c.chunk < script_.chunks.size()) {
            const std::string& bytes = script_.chunks[c.chunk].bytes;
            if (c.sent < bytes.size()) {
                const ssize_t n =
                    ::send(c.fd, bytes.data() + c.sent, bytes.size() - c.sent, MSG_NOSIGNAL);
                if (n < 0) {
                    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                        // The position is kept and due stays in the past, so Run() waits for the
                        // socket to become writable and sending resumes at the same byte.
                        return;
                    }
                    // The client is gone; nothing more can be played.
                    CloseFd(c.fd);
                    c.done = true;
                    return;
                }
                c.sent += static_cast<std::size_t>(n);
                continue;
            }
            ++c.chunk;
            c.sent = 0;
            if (c.chunk < script_.chunks.size()) {
                // Counted from the moment the previous chunk was handed over, so pauses add up:
                // three chunks with 50 ms each go out at about 50, 100 and 150 ms.
                c.due = Clock::now() + script_.chunks[c.chunk].pause;
            }
            continue;
        }
        // Reached right after the last chunk, or as soon as the reply starts when the script has
        // none, as with Silent().
        c.ended = true;
        switch (script_.end) {
            case Script::End::Close:
                // Half-close, so that the client sees the end of the reply while its own
                // last bytes are still read here; a plain close over unread bytes resets.
                ::shutdown(c.fd, SHUT_WR);
                break;
            case Script::End::Reset: {
                // Lingering switched on with a time of 0 makes close() send a reset instead of an
                // orderly end.
                const ::linger reset{1, 0};
                ::setsockopt(c.fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                CloseFd(c.fd);
                c.done = true;
                break;
            }
            case Script::End::StaySilent:
                break;
        }
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++served_;
        }
        changed_.notify_all();
    }
    // A client that stops sending in mid-reply still gets the rest first. If the reply has not
    // begun it cannot begin any more, since only further input would start it.
    if (c.clientEof && !c.done && (c.ended || !c.started)) {
        CloseFd(c.fd);
        c.done = true;
    }
}

}  // namespace testserver
