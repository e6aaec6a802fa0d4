// The scripted server itself, seen from a plain POSIX client: the other tests stand on it.
#include "support/server/ScriptedServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>

using testserver::Millis;
using testserver::Script;
using testserver::ScriptedServer;

namespace {

// A blocking client whose every wait ends after 5 s.
class Client {
  public:
    explicit Client(const char* ip, std::uint16_t port = 80) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // The limit holds for each recv by itself, so ReadAll may last longer as long as bytes
        // keep coming.
        const timeval limit{5, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        ::inet_pton(AF_INET, ip, &to.sin_addr);
        connected_ = ::connect(fd_, reinterpret_cast<::sockaddr*>(&to), sizeof to) == 0;
        // errno is taken right after connect, before another call can overwrite it.
        error_ = connected_ ? 0 : errno;
    }
    ~Client() { Close(); }
    bool Connected() const { return connected_; }
    int Error() const { return error_; }
    void Send(const std::string& s) {
        // A failed ASSERT leaves Send alone; the calling test goes on.
        ASSERT_EQ(::send(fd_, s.data(), s.size(), 0), ssize_t(s.size()));
    }
    // Everything up to the end of the stream; `error` gets the errno that ended it, if any.
    std::string ReadAll(int* error = nullptr) {
        std::string all;
        char buffer[65536];
        while (true) {
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n > 0) {
                all.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            // recv returns 0 at an orderly end and leaves errno without meaning, so errno counts
            // only for a negative result.
            if (error != nullptr) {
                *error = n < 0 ? errno : 0;
            }
            return all;
        }
    }
    bool Readable(int ms) {
        ::pollfd p{fd_, POLLIN, 0};
        // poll also reports a closed or broken connection, so false means that neither data nor an
        // end has come.
        return ::poll(&p, 1, ms) == 1;
    }
    void Close() {
        if (fd_ >= 0) {
            ::close(fd_);
            // Forgetting the descriptor keeps the destructor from closing the same number again
            // after an explicit Close, when it may belong to another socket.
            fd_ = -1;
        }
    }

  private:
    int fd_ = -1;
    bool connected_ = false;
    int error_ = 0;
};

TEST(ScriptedServer, RepliesAfterTheRequestLineAndRecordsTheRequest) {
    ScriptedServer server("127.0.0.2", testserver::Reply("the page"));
    Client c("127.0.0.2");
    ASSERT_TRUE(c.Connected());
    // The request line is sent in two parts, so the server has to join them before it can reply or
    // record "GET /page".
    c.Send("GET /pa");
    EXPECT_FALSE(c.Readable(150)) << "no reply before the CR LF";
    c.Send("ge\r\n");
    // Starts at a value that is neither 0 nor an errno, so the check below also proves that
    // ReadAll set it.
    int error = -1;
    EXPECT_EQ(c.ReadAll(&error), "the page");
    EXPECT_EQ(error, 0) << "an orderly close";
    ASSERT_TRUE(server.WaitServed(1));
    EXPECT_EQ(server.Requests().at(0), "GET /page\r\n");
    EXPECT_EQ(server.Accepted(), 1u);
}

TEST(ScriptedServer, PlaysEachScriptEnding) {
    struct Case {
        const char* name;
        Script script;
        std::string reply;
        int endError;  // of the client's read at the end
    };
    Script atOnce = testserver::Reply("hello");
    atOnce.start = Script::Start::AtOnce;
    const Case cases[] = {
        {"close", testserver::Reply("abc"), "abc", 0},
        {"reset", testserver::Reply("abc", Script::End::Reset), "abc", ECONNRESET},
        {"close on accept", testserver::CloseOnAccept(), "", 0},
        {"at once", atOnce, "hello", 0},
        {"pieces", testserver::Pieces("abcdef", 2, Millis(20)), "abcdef", 0},
    };
    for (const Case& k : cases) {
        ScriptedServer server("127.0.0.2", k.script);
        Client c("127.0.0.2");
        ASSERT_TRUE(c.Connected()) << k.name;
        // The other scripts act without a request, and a send could meet a connection that the
        // server has already ended.
        if (!k.script.closeOnAccept && k.script.start == Script::Start::AfterRequestLine) {
            c.Send("GET /\r\n");
        }
        // A reset may come before the client has read the bytes; the bytes that did come
        // are the reply's first ones.
        int error = -1;
        const std::string got = c.ReadAll(&error);
        // With "abc" the client may get "", "a", "ab" or "abc" before the reset. Bytes beyond the
        // reply would still fail, as substr then gives the whole reply and the lengths differ.
        if (k.endError == ECONNRESET) {
            EXPECT_EQ(got, k.reply.substr(0, got.size())) << k.name;
        } else {
            EXPECT_EQ(got, k.reply) << k.name;
        }
        EXPECT_EQ(error, k.endError) << k.name;
        EXPECT_TRUE(server.WaitServed(1)) << k.name;
    }
}

TEST(ScriptedServer, PausesComeBeforeEachPiece) {
    ScriptedServer server("127.0.0.2", testserver::Pieces("abc", 1, Millis(100)));
    Client c("127.0.0.2");
    // The clock starts before the request is sent, so no part of the pauses is missed.
    const auto start = std::chrono::steady_clock::now();
    c.Send("GET /\r\n");
    EXPECT_EQ(c.ReadAll(), "abc");
    // Three pieces with 100 ms before each take 300 ms, less 10 ms of tolerance. Pausing just
    // between the pieces would take about 200 ms and fail here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(290));
}

TEST(ScriptedServer, ASilentServerStaysOpenUntilDestroyed) {
    // Held by pointer so that the server can be destroyed while the client is still connected.
    auto server = std::make_unique<ScriptedServer>("127.0.0.2", testserver::Silent());
    Client c("127.0.0.2");
    c.Send("GET /\r\n");
    ASSERT_TRUE(server->WaitServed(1));
    EXPECT_FALSE(c.Readable(200)) << "neither data nor a close";
    EXPECT_EQ(server->Requests().at(0), "GET /\r\n");
    server.reset();
    EXPECT_TRUE(c.Readable(2000)) << "the destroyed server's connection ends";
    // Readable is true for data and for an end alike; the empty result shows that no data came.
    EXPECT_EQ(c.ReadAll(), "");
}

TEST(ScriptedServer, CountsClientsThatGoAndServesSeveralAddressesAtOnce) {
    // The servers can share a port because their loopback addresses differ. This one never
    // answers, so the close it reports below comes from the client.
    ScriptedServer first("127.0.0.2", testserver::Silent());
    ScriptedServer second("127.0.0.3", testserver::Reply("second"));
    Client a("127.0.0.2");
    Client b("127.0.0.3");
    b.Send("GET /\r\n");
    EXPECT_EQ(b.ReadAll(), "second");
    a.Close();
    EXPECT_TRUE(first.WaitClosedByClient(1));
    EXPECT_EQ(second.Requests(), std::vector<std::string>{"GET /\r\n"});
    // One client came to this server, so a second can never be served and the wait has to give up
    // after 50 ms.
    EXPECT_FALSE(first.WaitServed(2, Millis(50))) << "a bounded wait that does not come true";
}

TEST(ScriptedServer, NoServerMeansRefusedAndATakenPortThrows) {
    Client c("127.0.0.9");
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(c.Error(), ECONNREFUSED);
    ScriptedServer server("127.0.0.2", testserver::Silent());
    EXPECT_THROW(ScriptedServer("127.0.0.2", testserver::Silent()), std::runtime_error);
    // Port 0 asks the system for a free port, so this server can share the address with the one
    // above; Port() tells the client where to connect.
    ScriptedServer any("127.0.0.2", testserver::Reply("x"), 0);
    EXPECT_NE(any.Port(), 0);
    Client d("127.0.0.2", any.Port());
    EXPECT_TRUE(d.Connected());
}

TEST(ScriptedServer, ALargeReplyArrivesWhole) {
    std::string big(8 * 1024 * 1024, '\0');
    for (std::size_t i = 0; i < big.size(); ++i) {
        // The values repeat every 251 bytes, which does not divide a power-of-two block size, so a
        // lost or swapped block of such a size would show.
        big[i] = static_cast<char>(i * 131 % 251);
    }
    ScriptedServer server("127.0.0.2", testserver::Reply(big));
    Client c("127.0.0.2");
    c.Send("GET /\r\n");
    // Compared inside EXPECT_TRUE so that a failure does not print 8 MiB twice.
    EXPECT_TRUE(c.ReadAll() == big);
}

}  // namespace
