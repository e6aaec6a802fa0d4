// The failures a scan meets on the network, met on real sockets in the test's own network
// namespace: each reaches the socket component's error event as its WinSock code and the
// text of that code, which the main window shows. The kernel reports them as Linux errno
// values; the WinSock layer turns those into WinSock's codes.
#include <gtest/gtest.h>

#include <QTimer>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "net/ErrorText.h"
#include "net/Sockets.h"
#include "platform/winsock/ErrnoMap.h"
#include "platform/winsock/WinSock.h"
#include "support/EventWait.h"
#include "support/server/ScriptedServer.h"

using testserver::Millis;
using testserver::Script;
using testserver::ScriptedServer;
using testwait::Pump;
using testwait::WaitFor;

namespace {

// An address in TEST-NET-1, which is never routed anywhere.
const char* const kUnroutedAddress = "192.0.2.1";

std::string ReadProcFile(const char* path) {
    std::ifstream in(path);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// True when this network namespace has no IPv4 route besides its loopback: a connection
// to any other address then fails in the kernel before a packet is made.
bool NoRouteLeavesThisNamespace() {
    std::istringstream routes(ReadProcFile("/proc/net/route"));
    std::string line;
    std::getline(routes, line);  // the heading
    while (std::getline(routes, line)) {
        if (line.find_first_not_of(" \t") != std::string::npos) {
            return false;
        }
    }
    return true;
}

// The packets sent so far by all interfaces of this namespace.
long long PacketsSent() {
    std::istringstream dev(ReadProcFile("/proc/net/dev"));
    std::string line;
    long long sent = 0;
    while (std::getline(dev, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::istringstream fields(line.substr(colon + 1));
        long long value = 0;
        for (int i = 0; i < 10 && fields >> value; ++i) {
        }
        sent += value;  // the tenth field: packets transmitted
    }
    return sent;
}

// Wires the component as the main window does: the request on connect, one chunk read per
// data event, every error recorded.
struct Session {
    explicit Session(TSockets& s) : sockets(s) {
        s.OnSessionConnected = [this](QObject*, std::uint16_t) { sockets.SetText("GET /\r\n"); };
        s.OnDataAvailable = [this](QObject*, std::uint16_t) { sockets.GetText(); };
        s.OnSessionClosed = [this](QObject*, std::uint16_t) { closed = true; };
        s.OnErrorOccurred = [this](QObject*, std::int16_t code, std::string text) {
            errors.emplace_back(code, std::move(text));
        };
    }
    TSockets& sockets;
    std::vector<std::pair<int, std::string>> errors;
    bool closed = false;
};

struct Failure {
    const char* name;
    const char* address;
    std::optional<Script> server;  // a server at the address, or none
    int code;
    const char* text;
    // SConnect leaves a socket open, and the failure comes in its notifications; else it
    // is reported before SConnect returns.
    bool socketOpened;
};

void PrintTo(const Failure& f, std::ostream* os) {
    *os << f.name;
}

class MetFailure : public ::testing::TestWithParam<Failure> {};

TEST_P(MetFailure, ReachesTheErrorEventAsItsWinSockCodeAndText) {
    const Failure& f = GetParam();
    const bool unrouted = std::string(f.address) == kUnroutedAddress;
    if (unrouted && !NoRouteLeavesThisNamespace()) {
        GTEST_SKIP() << "this network namespace has a route off the machine; " << kUnroutedAddress
                     << " is tried only where no packet can leave";
    }
    std::optional<ScriptedServer> server;
    if (f.server) {
        server.emplace(f.address, *f.server);
    }
    TSockets sockets(nullptr);
    sockets.Timeout = 5;
    Session session(sockets);
    sockets.IPAddr = f.address;
    sockets.Port = "80";

    // A host look-up that outlasts its bound is cancelled, and the test fails.
    bool lookUpCancelled = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout,
                     [&]() { lookUpCancelled = winsock::WSACancelBlockingCall() == 0; });
    watchdog.start(10000);
    const long long sentBefore = PacketsSent();
    sockets.SConnect();
    watchdog.stop();
    ASSERT_FALSE(lookUpCancelled) << "the host look-up did not end within 10 s";

    if (f.socketOpened) {
        ASSERT_NE(sockets.SocketHandle, -1);
        ASSERT_TRUE(WaitFor([&]() { return !session.errors.empty(); }, Millis(5000)))
            << "no error within 5 s";
    } else {
        EXPECT_EQ(sockets.SocketHandle, -1);
        ASSERT_FALSE(session.errors.empty()) << "nothing was reported before SConnect returned";
    }
    Pump(Millis(100));
    if (unrouted) {
        EXPECT_EQ(PacketsSent(), sentBefore) << "a packet was sent towards " << f.address;
    }
    EXPECT_EQ(session.errors.front(), (std::pair<int, std::string>{f.code, f.text}));
    for (const auto& [code, text] : session.errors) {
        EXPECT_EQ(code, f.code) << text;
    }
    if (sockets.SocketHandle != -1) {
        sockets.Disconnect();
    }
    EXPECT_EQ(sockets.SocketHandle, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, MetFailure,
    ::testing::Values(
        // Nobody listens there: the connection is refused, and the request on it fails.
        Failure{"Refused", "127.0.0.3", std::nullopt, 10061, "Connection refused", true},
        // The server answers, then resets the connection (SO_LINGER 0).
        Failure{"Reset", "127.0.0.2", testserver::Reply(std::string(600, 'r'), Script::End::Reset),
                10054, "Connection reset by peer", true},
        // No route to the address: the kernel fails the connect at once, sending nothing,
        // and the attempt ends by its notification as a refused one does.
        Failure{"Unreachable", kUnroutedAddress, std::nullopt, 10051, "Network is unreachable",
                true},
        // A name that no resolver knows is the component's own failure, with no WinSock
        // code behind it.
        Failure{"NoSuchHost", "no-such-host.invalid", std::nullopt, 666,
                "Cannot convert host address", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the kernel reports, the program reports a failure with a WinSock text: never
// the code 0 of success, never a code outside WinSock's own.
TEST(WinSockErrnoMap, EveryErrnoValueBecomesACodeWithAText) {
    for (int value = 0; value < 4096; ++value) {
        const int code = winsock::ErrorFromErrno(value);
        EXPECT_NE(code, 0) << "errno " << value;
        EXPECT_NE(net::ErrorText(static_cast<std::int16_t>(code)), "Not a WinSock error")
            << "errno " << value << " gives " << code;
    }
}

}  // namespace
