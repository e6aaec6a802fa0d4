// The system's WinSock on real loopback sockets, against the scripted server.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "RecordingWindow.h"
#include "platform/winsock/SystemWinSock.h"
#include "platform/winsock/WinSock.h"
#include "support/EventWait.h"
#include "support/ModalAnswerer.h"
#include "support/server/ScriptedServer.h"

using namespace winsock;
using testserver::Millis;
using testserver::Script;
using testserver::ScriptedServer;
using testwait::Pump;
using testwait::WaitFor;

namespace {

// FD_WRITE is left out, so the windows selected with this mask are told of connects, data and
// closes but not of room to send. The tests that count notices rely on that.
constexpr long kAllEvents = FD_READ | FD_CONNECT | FD_CLOSE;

// Makes n bytes in which a lost, repeated or swapped chunk shows up. The letters step by 7 through
// the alphabet, and the i / 251 term shifts them by one more every 251 bytes, so that the text
// does not simply repeat every 26. Byte 0 is 'a', and byte 255, where a second full chunk starts,
// is (1785 + 1) % 26 = 18, an 's'.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
    }
    return s;
}

// Only the port is swapped here: inet_addr already gives its result in network byte order.
sockaddr_in At(const char* ip, u_short port = 80) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(ip);
    return a;
}

// Hands back the plain result of connect, because the callers expect different ones: 0 on a
// blocking socket, SOCKET_ERROR with WSAEWOULDBLOCK on a selected one.
int Connect(SOCKET s, const char* ip) {
    const sockaddr_in a = At(ip);
    return connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

// Brackets each test with one startup and one cleanup, and checks in between that the test gave
// back every socket it opened. Sockets made with Open are closed here, so a test may return early
// from a failed ASSERT without leaking.
class WinSockLayer : public ::testing::Test {
  protected:
    void SetUp() override {
        WSADATA data;
        ASSERT_EQ(WSAStartup(0x0101, &data), 0);
        // Taken before the test opens anything, so TearDown compares against this test's own start
        // and not against zero.
        baseline_ = SystemWinSock::Instance().OpenSockets();
    }
    void TearDown() override {
        // This has to come before the count is compared. The results go unchecked because a test
        // may have closed its socket already, and closing it again merely fails with WSAENOTSOCK.
        for (SOCKET s : opened_) {
            closesocket(s);
        }
        EXPECT_EQ(SystemWinSock::Instance().OpenSockets(), baseline_) << "a socket leaked";
        EXPECT_FALSE(WSAIsBlocking());
        // Undoes the startup of SetUp. The WinSockStartup tests expect a startup count of zero, so
        // a pair left open here would fail them.
        EXPECT_EQ(WSACleanup(), 0);
    }
    SOCKET Open() {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // An EXPECT and not an ASSERT, since ASSERT returns without a value and this method must
        // return a socket. On failure the invalid handle goes on to the caller.
        EXPECT_NE(s, INVALID_SOCKET) << WSAGetLastError();
        opened_.push_back(s);
        return s;
    }
    // An asynchronous connection whose window reads one chunk per FD_READ.
    SOCKET OpenAsync(RecordingWindow& w, const char* ip) {
        const SOCKET s = Open();
        // The selection comes before the connect because it makes the socket non-blocking. That is
        // why connect reports WSAEWOULDBLOCK at once and its outcome arrives later as FD_CONNECT.
        EXPECT_EQ(WSAAsyncSelect(s, &w, WM_USER, kAllEvents), 0);
        EXPECT_EQ(Connect(s, ip), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        return s;
    }
    // The same, sending the request once it is connected and reading nothing itself.
    SOCKET OpenRequesting(RecordingWindow& w, const char* ip) {
        // Set before the connect starts, so that FD_CONNECT finds it in place. It replaces
        // whatever handler the window had, and takes the socket from the notice because the handle
        // does not exist yet at this point.
        w.onNotice = [](const Notice& n) {
            if (n.event == FD_CONNECT) {
                send(static_cast<SOCKET>(n.socket), "GET /\r\n", 7, 0);
            }
        };
        return OpenAsync(w, ip);
    }

    std::size_t baseline_ = 0;
    // Handles stay in this list even after a test has closed them itself.
    std::vector<SOCKET> opened_;
};

// Plain TEST without the fixture, because the startup count must be zero here. WSAGetLastError has
// to work even then, or a caller could not learn why its call failed.
TEST(WinSockStartup, CallsBeforeStartupFailWithNotInitialised) {
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(gethostbyname("localhost"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

// Startups are counted: two of them take two cleanups, and the third cleanup finds nothing to
// undo.
TEST(WinSockStartup, StartupGivesVersionOneOneAndPairsWithCleanup) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(data.wVersion, 0x0101);
    EXPECT_EQ(data.wHighVersion, 0x0101);
    ASSERT_EQ(WSAStartup(0x0101, &data), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    // The error is the return value itself and not one to fetch with WSAGetLastError. A refused
    // startup does not count, so no cleanup follows it.
    EXPECT_EQ(WSAStartup(0x0000, &data), WSAVERNOTSUPPORTED);
}

TEST_F(WinSockLayer, SocketRefusesWhatItCannotMake) {
    struct Case {
        int af, type, protocol, error;
    };
    // Each row spoils one argument and leaves the others acceptable, so the error code tells which
    // of the three was refused.
    const Case cases[] = {{23, SOCK_STREAM, 0, WSAEAFNOSUPPORT},
                          {AF_INET, SOCK_DGRAM, 0, WSAESOCKTNOSUPPORT},
                          {AF_INET, SOCK_STREAM, 17, WSAEPROTONOSUPPORT}};
    for (const Case& c : cases) {
        EXPECT_EQ(socket(c.af, c.type, c.protocol), INVALID_SOCKET);
        EXPECT_EQ(WSAGetLastError(), c.error) << c.af << " " << c.type << " " << c.protocol;
    }
}

TEST_F(WinSockLayer, EveryCallOnAHandleThatIsNoSocketFailsWithNotSock) {
    char buffer[8];
    winsock::u_long arg = 0;
    const linger l{1, 0};
    const sockaddr_in a = At("127.0.0.1");
    // Held as std::function so that lambdas with and without captures fit in one table. Each call
    // must reject the handle before anything else about it can matter, such as the null window in
    // the last one.
    const std::function<int(SOCKET)> calls[] = {
        [](SOCKET s) { return closesocket(s); },
        [&](SOCKET s) { return recv(s, buffer, sizeof buffer, 0); },
        [](SOCKET s) { return send(s, "x", 1, 0); },
        [](SOCKET s) { return shutdown(s, SD_BOTH); },
        [&](SOCKET s) {
            return setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), 4);
        },
        [&](SOCKET s) { return ioctlsocket(s, FIONBIO, &arg); },
        [&](SOCKET s) { return connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a); },
        [](SOCKET s) { return WSAAsyncSelect(s, nullptr, WM_USER, 0); },
    };
    const SOCKET closed = Open();
    ASSERT_EQ(closesocket(closed), 0);
    // Two kinds of bad handle: a value that is no handle at all, and one that was a socket until a
    // moment ago.
    for (SOCKET s : {INVALID_SOCKET, closed}) {
        for (const auto& call : calls) {
            EXPECT_EQ(call(s), SOCKET_ERROR);
            EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
        }
    }
}

TEST_F(WinSockLayer, FindsTcpAndTakesANumberForNoService) {
    const protoent* tcp = getprotobyname("tcp");
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->p_proto, 6);
    EXPECT_STREQ(tcp->p_name, "tcp");
    // A number in a string is not a service name. A caller that accepts both has to take the null
    // result as its cue to parse the number.
    EXPECT_EQ(getservbyname("80", "tcp"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
    EXPECT_EQ(getprotobyname("no-such-protocol"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
}

// Installs a resolver for one scope and removes it at the end, even when an ASSERT leaves the test
// early. It works on the one shared SystemWinSock and sets a null resolver instead of the previous
// one, so guards must not be nested: the end of the inner one would also drop the outer one's
// resolver.
class ResolverGuard {
  public:
    explicit ResolverGuard(HostResolver r) { SystemWinSock::Instance().SetResolver(std::move(r)); }
    ~ResolverGuard() { SystemWinSock::Instance().SetResolver(nullptr); }
};

TEST_F(WinSockLayer, HostEntryHoldsTheResolvedAddresses) {
    const ResolverGuard guard([](const std::string& name) {
        posix::HostAnswer a;
        // The answer's name differs from the one asked for, so the h_name check below shows that
        // the entry is filled from the answer and not from the question.
        a.name = name + ".test";
        a.addresses = {At("127.0.0.5").sin_addr.s_addr, At("127.0.0.6").sin_addr.s_addr};
        return a;
    });
    const hostent* h = gethostbyname("somewhere");
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(h->h_name, "somewhere.test");
    EXPECT_EQ(h->h_addrtype, AF_INET);
    EXPECT_EQ(h->h_length, 4);
    ASSERT_NE(h->h_addr_list[0], nullptr);
    ASSERT_NE(h->h_addr_list[1], nullptr);
    // The address list has no count; a null pointer ends it. With two addresses that is index 2.
    EXPECT_EQ(h->h_addr_list[2], nullptr);
    winsock::u_long first;
    // The list points to raw bytes, so the address is copied out instead of being read through a
    // cast pointer. It is in network byte order, as is the result of inet_addr.
    std::memcpy(&first, h->h_addr_list[0], 4);
    EXPECT_EQ(first, inet_addr("127.0.0.5"));
    EXPECT_EQ(h->h_aliases[0], nullptr);
}

TEST_F(WinSockLayer, HostLookupFailuresGiveTheirCodes) {
    for (int code : {WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY, WSANO_DATA}) {
        // The guard belongs to the loop body: each pass drops its resolver before the next pass
        // installs one for its own code.
        const ResolverGuard guard([code](const std::string&) {
            posix::HostAnswer a;
            a.error = code;
            return a;
        });
        EXPECT_EQ(gethostbyname("nowhere"), nullptr);
        EXPECT_EQ(WSAGetLastError(), code);
    }
}

TEST_F(WinSockLayer, AnUnresolvableNameGivesAHostLookupError) {
    EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
    // No guard here, so the exact code depends on the machine and its network. The four host
    // lookup errors are consecutive numbers, from WSAHOST_NOT_FOUND to WSANO_DATA, which is why a
    // range check covers them.
    EXPECT_GE(WSAGetLastError(), WSAHOST_NOT_FOUND);
    EXPECT_LE(WSAGetLastError(), WSANO_DATA);
}

TEST_F(WinSockLayer, HostLookupHandlesMessagesAndCanBeCancelled) {
    std::promise<void> release;
    // Shared because the resolver is kept in a std::function, whose callable must be copyable, and
    // a plain future is not. The lambda holds its own copy, so a lookup still running when the
    // test ends does not touch the test's locals.
    std::shared_future<void> released = release.get_future().share();
    const ResolverGuard guard([released](const std::string&) {
        // The bound keeps a failed cancel from hanging the test. After five seconds the lookup
        // would end with WSAHOST_NOT_FOUND, and the check for WSAEINTR would fail.
        released.wait_for(std::chrono::seconds(5));
        posix::HostAnswer a;
        a.error = WSAHOST_NOT_FOUND;
        return a;
    });
    bool blockingSeen = false;
    // Starts at a value that is not success, so a timer that did not fire cannot pass for a cancel
    // that worked.
    int cancelled = -1;
    // Fires inside gethostbyname, which has to handle messages while it waits. If it did not,
    // neither the flag nor the cancel would be reached before the resolver gives up.
    QTimer::singleShot(20, [&]() {
        blockingSeen = WSAIsBlocking();
        cancelled = WSACancelBlockingCall();
    });
    EXPECT_EQ(gethostbyname("slow.test"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_TRUE(blockingSeen);
    EXPECT_EQ(cancelled, 0);
    EXPECT_FALSE(WSAIsBlocking());
    // Only now may the resolver go on. The lookup above therefore returned because of the cancel,
    // while its resolver was still held.
    release.set_value();
}

TEST_F(WinSockLayer, CancelWithNothingWaitingFails) {
    EXPECT_FALSE(WSAIsBlocking());
    EXPECT_EQ(WSACancelBlockingCall(), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

// One reply for the conversation test: `size` bytes of Pattern, handed to the scripted server with
// the piece length and the pause in milliseconds.
struct Exchange {
    const char* name;
    std::size_t size;
    std::size_t piece;
    int pauseMs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Exchange. Without it a failing case would be shown as raw bytes.
void PrintTo(const Exchange& e, std::ostream* os) {
    *os << e.name;
}

class WinSockConversation : public WinSockLayer, public ::testing::WithParamInterface<Exchange> {};

TEST_P(WinSockConversation, ConnectThenOneReadPerChunkThenCloseAfterTheLastByte) {
    const Exchange& e = GetParam();
    const std::string reply = Pattern(e.size);
    ScriptedServer server("127.0.0.2", testserver::Pieces(reply, e.piece, Millis(e.pauseMs)));
    RecordingWindow w;
    std::string received;
    std::vector<int> reads;
    SOCKET s = INVALID_SOCKET;
    // Takes s by reference because OpenAsync returns the handle only after the connect has begun.
    // The notices come from the event loop, which first runs in the WaitFor below, when s is set.
    w.onNotice = [&](const Notice& n) {
        if (n.event == FD_CONNECT) {
            EXPECT_EQ(send(s, "GET /\r\n", 7, 0), 7);
        } else if (n.event == FD_READ) {
            char buffer[255];
            // Exactly one recv per FD_READ. A reply of 256 bytes needs at least two of them, 255
            // and then 1, and the second depends on the layer announcing the rest again.
            const int got = recv(s, buffer, sizeof buffer, 0);
            reads.push_back(got);
            if (got > 0) {
                received.append(buffer, static_cast<std::size_t>(got));
            }
        }
    };
    s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }, Millis(20000)));
    // Keeps the loop running a little longer, so that a surplus notice after the close would still
    // arrive and spoil the counts below.
    Pump(Millis(100));
    EXPECT_EQ(received, reply);
    ASSERT_GE(w.notices.size(), 2u);
    EXPECT_EQ(w.notices.front().event, FD_CONNECT);
    EXPECT_EQ(w.notices.front().error, 0);
    EXPECT_EQ(w.notices.back().event, FD_CLOSE);
    EXPECT_EQ(w.notices.back().error, 0);
    EXPECT_EQ(w.Count(FD_CONNECT), 1u);
    EXPECT_EQ(w.Count(FD_CLOSE), 1u);
    EXPECT_EQ(w.Count(FD_READ), reads.size());
    for (int got : reads) {
        EXPECT_GT(got, 0) << "a read notification without data";
        EXPECT_LE(got, 255);
    }
    for (const Notice& n : w.notices) {
        EXPECT_EQ(n.socket, s);
    }
    ASSERT_TRUE(server.WaitAccepted(1));
    EXPECT_EQ(server.Requests().at(0), "GET /\r\n");
}

// The sizes lie around the 255-byte buffer of the handler: below it, exactly full, one byte over,
// and 1000 as three full chunks and 235 bytes. The largest takes at least 1177 reads. The names
// become part of the test names, so they must be unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(Replies, WinSockConversation,
                         ::testing::Values(Exchange{"OneByte", 1, 1, 0},
                                           Exchange{"OneChunk", 255, 255, 0},
                                           Exchange{"JustOverAChunk", 256, 256, 0},
                                           Exchange{"SeveralChunks", 1000, 1000, 0},
                                           Exchange{"SmallPiecesWithPauses", 1000, 100, 20},
                                           Exchange{"OneBytePieces", 20, 1, 10},
                                           Exchange{"SeveralReadAheadBlocks", 300000, 300000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WinSockLayer, ReadNotificationsComeOneAtATimeAndTheCloseWaitsForTheData) {
    const std::string reply = Pattern(2000);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    RecordingWindow w;
    const SOCKET s = OpenRequesting(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_READ) == 1; }));
    // The server must be done with its part before the quiet time starts. Otherwise a missing
    // FD_CLOSE could just mean that the peer had not closed yet.
    ASSERT_TRUE(server.WaitServed(1));
    Pump(Millis(200));
    EXPECT_EQ(w.Count(FD_READ), 1u) << "no recv, so no further FD_READ";
    EXPECT_EQ(w.Count(FD_CLOSE), 0u) << "the data is still unread";

    char buffer[255];
    // A recv is what allows the next FD_READ. This one takes 255 of the 2000 bytes and leaves
    // 1745, so one more notice is due, and no more than one.
    ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 255);
    Pump(Millis(100));
    EXPECT_EQ(w.Count(FD_READ), 2u) << "one recv that leaves data: one FD_READ";

    std::string received(buffer, 255);
    // Empties the socket without turning the event loop: the 1745 bytes left are six full chunks
    // and one of 215. A notice reaches the window through the loop, so FD_CLOSE must stay at zero
    // even after the last byte.
    while (received.size() < reply.size()) {
        const int got = recv(s, buffer, sizeof buffer, 0);
        ASSERT_GT(got, 0);
        received.append(buffer, static_cast<std::size_t>(got));
        EXPECT_EQ(w.Count(FD_CLOSE), 0u);
    }
    EXPECT_EQ(received, reply);
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }));
    // After the close, recv reports the end of the stream with 0 and not with an error.
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
}

TEST_F(WinSockLayer, TheLoopSleepsWhileDataWaitsForItsRecv) {
    // More than one read-ahead block, so that the kernel still holds data and the peer's
    // close while the first FD_READ waits for a recv that does not come.
    const std::string reply = Pattern(160 * 1024);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    RecordingWindow w;
    OpenRequesting(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_READ) == 1; }));
    Pump(Millis(100));
    // Counted only after the 100 ms above, so the wakes of the connect and of the first data are
    // not included. The limit of 150 is about five times what the ticker alone causes, which
    // leaves room for a busy machine.
    int wakes = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, [&]() { ++wakes; });
    Pump(Millis(300));
    // The lambda refers to the local `wakes`, so the connection must not outlive it.
    QObject::disconnect(counting);
    EXPECT_EQ(w.Count(FD_READ), 1u);
    // The wait's own ticker wakes it about 30 times; a loop that is woken again and again
    // for the waiting data would wake thousands of times.
    EXPECT_LT(wakes, 150) << "the loop did not sleep while the data waited";
}

// A handler that reads one chunk and counts what it got.
struct ChunkReader {
    // To be set from the result of OpenAsync before the event loop runs, because the handlers read
    // and send through it.
    SOCKET s = INVALID_SOCKET;
    std::string received;
    void Read() {
        char buffer[255];
        const int got = recv(s, buffer, sizeof buffer, 0);
        // A failed ASSERT returns from Read alone. The handler that called it goes on, and the
        // test is marked as failed.
        ASSERT_GT(got, 0) << WSAGetLastError();
        received.append(buffer, static_cast<std::size_t>(got));
    }
};

TEST_F(WinSockLayer, TheLoopKeepsRunningWhileALongReplyIsRead) {
    const std::string reply = Pattern(4 * 1024 * 1024);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    RecordingWindow w;
    ChunkReader reader;
    int ticksDuringTransfer = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        // Counts only ticks between the first chunk and the close. Ticks during the connect would
        // say nothing about whether data events starve the timers.
        if (!reader.received.empty() && w.Count(FD_CLOSE) == 0) {
            ++ticksDuringTransfer;
        }
    });
    w.onNotice = [&](const Notice& n) {
        if (n.event == FD_CONNECT) {
            send(reader.s, "GET /\r\n", 7, 0);
        } else if (n.event == FD_READ) {
            reader.Read();
            // Slow enough per chunk that the transfer spans many timer periods.
            if (reader.received.size() % (255 * 64) == 0) {
                QElapsedTimer spin;
                spin.start();
                while (spin.nsecsElapsed() < 20000) {
                }
            }
        }
    };
    ticker.start(1);
    reader.s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }, Millis(30000)));
    // Compared inside EXPECT_TRUE so that a failure does not print 4 MiB of text.
    EXPECT_TRUE(reader.received == reply);
    EXPECT_GT(ticksDuringTransfer, 2) << "timers ran between the bursts of data events";
}

TEST_F(WinSockLayer, AHandlerThatWaitsInANestedLoopStillGetsTheNextRead) {
    const std::string reply = Pattern(2000);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    RecordingWindow w;
    ChunkReader reader;
    bool nestedSawNext = false;
    w.onNotice = [&](const Notice& n) {
        if (n.event == FD_CONNECT) {
            send(reader.s, "GET /\r\n", 7, 0);
        } else if (n.event == FD_READ) {
            // Must be read before Read, which fills the string. Only the first call waits, so the
            // loops nest one level deep, and the notices that arrive in the nested loop are
            // handled by this same lambda.
            const bool first = reader.received.empty();
            reader.Read();
            if (first) {
                // As a message box shown from a handler would: the next FD_READ comes in it.
                nestedSawNext = WaitFor([&]() { return w.Count(FD_READ) >= 2; }, Millis(2000));
            }
        }
    };
    reader.s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }));
    EXPECT_TRUE(nestedSawNext);
    EXPECT_EQ(reader.received, reply);
}

TEST_F(WinSockLayer, AHandlerThatThrowsLosesNoNotification) {
    const std::string reply = Pattern(2000);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    RecordingWindow w;
    ChunkReader reader;
    int reads = 0;
    w.onNotice = [&](const Notice& n) {
        if (n.event == FD_CONNECT) {
            send(reader.s, "GET /\r\n", 7, 0);
        } else if (n.event == FD_READ) {
            reader.Read();
            // Throws after the chunk has been taken, at the point where the next FD_READ is
            // already owed. At 255 bytes a time the 2000 bytes need at least eight reads, so most
            // of the reply has to arrive after the exception.
            if (++reads == 2) {
                throw std::runtime_error("a handler that fails");
            }
        }
    };
    ModalAnswerer answerer;  // the application's report of the exception
    // Prepared before the connection opens, because the report appears inside the WaitFor below
    // and needs an answer for the test to go on.
    answerer.Press(QMessageBox::Ok);
    reader.s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }));
    EXPECT_EQ(reader.received, reply);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text.toStdString(), "a handler that fails");
}

TEST_F(WinSockLayer, ARefusedAsyncConnectEndsInFdConnectWithItsError) {
    RecordingWindow w;
    const SOCKET s = OpenAsync(w, "127.0.0.3");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CONNECT) == 1; }));
    EXPECT_EQ(w.notices.at(0).error, WSAECONNREFUSED);
    // The failure stays with the socket: later sends and receives repeat the connect's error
    // instead of reporting an unconnected socket.
    EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    char buffer[8];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    Pump(Millis(100));
    // The failed connect brings its one FD_CONNECT and no FD_CLOSE, since there was no connection
    // to close.
    EXPECT_EQ(w.notices.size(), 1u);
}

TEST_F(WinSockLayer, AServerThatClosesAtOnceGivesConnectThenClose) {
    ScriptedServer server("127.0.0.2", testserver::CloseOnAccept());
    RecordingWindow w;
    const SOCKET s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }));
    ASSERT_EQ(w.notices.size(), 2u);
    EXPECT_EQ(w.notices[0].event, FD_CONNECT);
    EXPECT_EQ(w.notices[0].error, 0);
    EXPECT_EQ(w.notices[1].error, 0);
    char buffer[8];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
}

TEST_F(WinSockLayer, AResetFailsARecvAfterTheDataThenCloses) {
    const std::string reply = Pattern(300);
    Script script = testserver::Reply(reply, Script::End::Reset);
    // The handler below ignores FD_CONNECT and sends no request, so the server must not wait for
    // one.
    script.start = Script::Start::AtOnce;
    ScriptedServer server("127.0.0.2", script);
    RecordingWindow w;
    std::string received;
    std::vector<int> errors;
    SOCKET s = INVALID_SOCKET;
    w.onNotice = [&](const Notice& n) {
        if (n.event == FD_READ) {
            char buffer[255];
            const int got = recv(s, buffer, sizeof buffer, 0);
            if (got > 0) {
                received.append(buffer, static_cast<std::size_t>(got));
            } else {
                // The error is fetched straight after the recv, before another call can replace
                // it. An orderly end is noted as 0, which the check below would not accept.
                errors.push_back(got < 0 ? WSAGetLastError() : 0);
            }
        }
    };
    s = OpenAsync(w, "127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CLOSE) == 1; }));
    EXPECT_EQ(received, reply) << "what came before the reset is kept";
    // The 300 bytes come first, then one more FD_READ whose recv fails with the reset. FD_CLOSE
    // follows with the same code.
    EXPECT_EQ(errors, std::vector<int>{WSAECONNRESET});
    EXPECT_EQ(w.notices.back().event, FD_CLOSE);
    EXPECT_EQ(w.notices.back().error, WSAECONNRESET);
}

// Connects `s` to `ip` blocking, and waits until the server's bytes are there to read.
SOCKET ConnectedWithDataWaiting(SOCKET s, const char* ip) {
    EXPECT_EQ(Connect(s, ip), 0) << WSAGetLastError();
    winsock::u_long waiting = 0;
    // Nothing is selected yet, so only a timer wakes the wait to look again.
    QTimer ticker;
    ticker.start(5);
    // FIONREAD only reports how much is waiting and takes nothing, so the data is still there for
    // a later selection to announce. The callers use servers that talk at once, as no request is
    // sent here.
    EXPECT_TRUE(WaitFor([&]() { return ioctlsocket(s, FIONREAD, &waiting) == 0 && waiting > 0; },
                        Millis(2000)));
    return s;
}

TEST_F(WinSockLayer, ASelectionOfNoEventsDropsWhatIsOnItsWay) {
    Script script = testserver::Reply("hello");
    script.start = Script::Start::AtOnce;
    ScriptedServer server("127.0.0.2", script);
    RecordingWindow w;
    const SOCKET s = ConnectedWithDataWaiting(Open(), "127.0.0.2");
    // Data that waits is announced at once: the FD_READ is on its way now.
    ASSERT_EQ(WSAAsyncSelect(s, &w, WM_USER, FD_READ | FD_CLOSE), 0);
    // The event loop does not run between the two selections, so the FD_READ of the first has not
    // reached the window yet. The second must keep it from arriving at all.
    ASSERT_EQ(WSAAsyncSelect(s, &w, 0, 0), 0);
    Pump(Millis(200));
    EXPECT_TRUE(w.notices.empty());
}

TEST_F(WinSockLayer, AClosedSocketsNotificationsNeverArriveEvenOnItsDescriptor) {
    Script script = testserver::Reply("hello");
    script.start = Script::Start::AtOnce;
    ScriptedServer talker("127.0.0.2", script);
    // Sends nothing, so a read or a close seen by the window could only stem from the first
    // socket.
    ScriptedServer silent("127.0.0.4", testserver::Silent());
    RecordingWindow w;
    const SOCKET first = ConnectedWithDataWaiting(Open(), "127.0.0.2");
    // Asked for while the socket is still open; the handle means nothing after the close.
    const int descriptor = SystemWinSock::Instance().DescriptorOf(first);
    ASSERT_EQ(WSAAsyncSelect(first, &w, WM_USER, kAllEvents), 0);
    ASSERT_EQ(closesocket(first), 0);

    // Opened right after the close, without a turn of the loop, so that it takes over the freed
    // descriptor while notices of the first socket may still be pending. The check of the
    // descriptor makes sure that this really is the situation under test.
    const SOCKET second = Open();
    EXPECT_NE(second, first) << "a handle just closed is not given out again";
    EXPECT_EQ(SystemWinSock::Instance().DescriptorOf(second), descriptor)
        << "the kernel reuses the lowest free descriptor";
    ASSERT_EQ(WSAAsyncSelect(second, &w, WM_USER, kAllEvents), 0);
    ASSERT_EQ(Connect(second, "127.0.0.4"), SOCKET_ERROR);
    ASSERT_TRUE(WaitFor([&]() { return w.Count(FD_CONNECT) == 1; }));
    Pump(Millis(200));
    ASSERT_EQ(w.notices.size(), 1u);
    EXPECT_EQ(w.notices[0].socket, second);
}

// The server is a member, so it exists before SetUp and is destroyed only after TearDown has
// closed the client sockets.
class BlockingConnection : public WinSockLayer {
  protected:
    // A blocking socket connected to a server that reads and never answers.
    SOCKET OpenSilent() {
        const SOCKET s = Open();
        EXPECT_EQ(Connect(s, "127.0.0.2"), 0) << WSAGetLastError();
        return s;
    }
    ScriptedServer server_{"127.0.0.2", testserver::Silent()};
};

TEST_F(BlockingConnection, ARecvHandlesMessagesWhileItWaitsAndIsCancelled) {
    const SOCKET s = OpenSilent();
    bool blockingSeen = false;
    int nested = 0;
    int nestedError = 0;
    // Fires inside the recv below, which has to handle messages for that. The server does not
    // answer, so the cancel is what ends the wait, and the nested error is saved before the cancel
    // can change it.
    QTimer::singleShot(50, [&]() {
        blockingSeen = WSAIsBlocking();
        char b[8];
        nested = recv(s, b, sizeof b, 0);
        nestedError = WSAGetLastError();
        WSACancelBlockingCall();
    });
    char buffer[255];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_TRUE(blockingSeen);
    EXPECT_EQ(nested, SOCKET_ERROR) << "one call waits at a time";
    EXPECT_EQ(nestedError, WSAEINPROGRESS);
}

TEST_F(BlockingConnection, ClosingTheSocketEndsItsWaitingCall) {
    const SOCKET s = OpenSilent();
    // Closes the socket from within its own waiting recv. That recv must report WSAEINTR, as after
    // a cancel, while the second close finds the handle gone.
    QTimer::singleShot(50, [&]() { EXPECT_EQ(closesocket(s), 0); });
    char buffer[255];
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINTR);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(BlockingConnection, ABlockingSendTakesEverything) {
    const SOCKET s = OpenSilent();
    const std::string big = Pattern(4 * 1024 * 1024);
    // A blocking send reports the full 4194304 bytes and not just the part that fitted into a
    // buffer at first.
    EXPECT_EQ(send(s, big.data(), static_cast<int>(big.size()), 0), static_cast<int>(big.size()));
    ASSERT_TRUE(server_.WaitAccepted(1));
    // The return of send does not mean that the server has read everything, so the size is polled.
    // Waiting for the accept first makes sure that there is an entry 0 to ask for.
    ASSERT_TRUE(WaitFor([&]() { return server_.Requests().at(0).size() == big.size(); }));
    EXPECT_EQ(server_.Requests().at(0), big);
}

TEST_F(WinSockLayer, ABlockingRecvGetsDataThatComesLaterWhileMessagesFlow) {
    ScriptedServer server("127.0.0.2", testserver::Pieces("late", 4, Millis(150)));
    const SOCKET s = Open();
    ASSERT_EQ(Connect(s, "127.0.0.2"), 0);
    ASSERT_EQ(send(s, "GET /\r\n", 7, 0), 7);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&]() { ++ticks; });
    ticker.start(10);
    char buffer[255];
    ASSERT_EQ(recv(s, buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "late");
    // The pause of 150 ms has room for about 15 ticks of 10 ms. Asking for more than 3 still shows
    // that messages were handled, and tolerates a slow machine.
    EXPECT_GT(ticks, 3) << "the wait handled the timer's messages";
    EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), 0);
}

TEST_F(WinSockLayer, IoctlAndOptionsRefuseWhatTheyDoNotKnow) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    RecordingWindow w;
    const SOCKET s = OpenAsync(w, "127.0.0.2");
    winsock::u_long off = 0;
    EXPECT_EQ(ioctlsocket(s, FIONBIO, &off), SOCKET_ERROR)
        << "a selected socket stays non-blocking";
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(ioctlsocket(s, 0x1234, &off), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    const linger l{1, 0};
    const char* value = reinterpret_cast<const char*>(&l);
    // Each of these three calls changes one argument of the accepted call at the end: the option,
    // the level, then the length. Each mistake has an error of its own.
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x0008, value, 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    EXPECT_EQ(setsockopt(s, 6, SO_LINGER, value, 4), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, value, 2), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, value, 4), 0);
}

TEST_F(WinSockLayer, ShutdownLingerAndCloseEndTheConnectionAtOnce) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    const SOCKET s = Open();
    ASSERT_EQ(Connect(s, "127.0.0.2"), 0);
    ASSERT_TRUE(server.WaitAccepted(1));
    EXPECT_EQ(shutdown(s, SD_BOTH), 0);
    // Linger switched on with a time of zero makes closesocket end the connection abortively
    // instead of finishing it in the background.
    const linger l{1, 0};
    EXPECT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), 4), 0);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_TRUE(server.WaitClosedByClient(1));
}

// A shutdown of both directions that no abortive close follows still reaches the peer:
// before the thread sleeps, or before the next call of the layer; the socket takes neither
// sends nor receives meanwhile.
TEST_F(WinSockLayer, AShutdownOfBothDirectionsReachesThePeerWithoutAClose) {
    struct Case {
        const char* name;
        // Runs after the shutdown and tells whether the peer saw the end of the connection.
        std::function<bool(ScriptedServer&)> then;
    };
    const Case cases[] = {
        {"the loop sleeps",
         [](ScriptedServer& server) {
             return testwait::WaitFor([&server] { return server.ClosedByClient() == 1; });
         }},
        {"a call on another socket",
         [this](ScriptedServer& server) {
             // The new socket is not used for anything. Making it is the call that must pass the
             // pending shutdown on to the peer.
             Open();
             return server.WaitClosedByClient(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server("127.0.0.2", testserver::Silent());
        const SOCKET s = Open();
        ASSERT_EQ(Connect(s, "127.0.0.2"), 0);
        ASSERT_TRUE(server.WaitAccepted(1));
        EXPECT_EQ(shutdown(s, SD_BOTH), 0);
        EXPECT_TRUE(c.then(server)) << "the peer never saw the end";
        char buffer[8];
        EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
        // A recv after the shutdown is an error here, unlike the 0 that the end of the peer's data
        // gives.
        EXPECT_EQ(recv(s, buffer, sizeof buffer, 0), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
    }
}

}  // namespace
