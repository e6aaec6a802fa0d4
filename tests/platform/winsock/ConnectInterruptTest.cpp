// A signal that breaks into connect: the attempt goes on in the kernel, so the call is not
// made again (a second one only says EALREADY); the outcome is looked for as for any
// non-blocking connect. The test stands between the layer and the C library's connect and
// makes its first call end with EINTR after the kernel has started the attempt, as a
// signal arriving then does.
#include <arpa/inet.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "platform/winsock/PosixSocket.h"

namespace {

int connectCalls = 0;
bool interruptNext = false;

}  // namespace

extern "C" int connect(int fd, const sockaddr* address, socklen_t size) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    ++connectCalls;
    const int rc = real(fd, address, size);
    if (interruptNext) {
        interruptNext = false;
        errno = EINTR;
        return -1;
    }
    return rc;
}

namespace {

namespace posix = winsock::posix;

// A listening socket on loopback, and its port in network byte order.
struct Listener {
    Listener() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&at), size), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size), 0);
        port = at.sin_port;
    }
    ~Listener() { Close(); }
    void Close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    int fd = -1;
    std::uint16_t port = 0;
};

TEST(ConnectInterrupt, TheAttemptIsNotMadeTwiceAndItsOutcomeStillComes) {
    struct Case {
        const char* name;
        bool listening;
        int outcome;
    };
    for (const Case c : {Case{"accepted", true, 0}, Case{"refused", false, ECONNREFUSED}}) {
        SCOPED_TRACE(c.name);
        Listener listener;
        if (!c.listening) {
            listener.Close();
        }
        const int fd = posix::OpenTcp();
        ASSERT_GE(fd, 0);
        connectCalls = 0;
        interruptNext = true;
        const int rc = posix::Connect(fd, htonl(INADDR_LOOPBACK), listener.port);
        EXPECT_EQ(rc, -EINPROGRESS) << "the interrupted attempt counts as under way";
        EXPECT_EQ(connectCalls, 1);
        posix::WaitReady(fd, true);
        EXPECT_EQ(posix::TakeError(fd), c.outcome);
        EXPECT_EQ(connectCalls, 1);
        posix::Close(fd);
    }
}

}  // namespace
