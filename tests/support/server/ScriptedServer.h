#pragma once
// A scripted HTTP server for tests. It listens on one loopback address (127.0.0.x, port
// 80 unless told otherwise) inside the test's private network namespace, records the
// bytes that each connection sends it, and plays the same script to every connection:
//
//   - keep its accept queue full for a while first, so that a client's connection
//     attempt is dropped by the kernel and completes only when the client's kernel tries
//     again (on loopback about 2 s after the connect began, when the queue was full for
//     1.5 s); then
//   - close at once on accept, reading and sending nothing; or
//   - wait for the request line (up to its CR LF) or start at once, then send the chunks,
//     each after its pause, then close, reset (SO_LINGER 0), or stay silent until the
//     client goes or the server is destroyed.
//
// A refused connection needs no server: use an address where none listens.
//
//   testserver::ScriptedServer server("127.0.0.2", testserver::Reply("hello"));
//   ... the client connects to 127.0.0.2:80 and sends "GET /\r\n" ...
//   ASSERT_TRUE(server.WaitServed(1));
//   EXPECT_EQ(server.Requests().at(0), "GET /\r\n");
//
// It runs on a thread of its own; the destructor stops it, closes every connection and
// joins. Every wait is bounded.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testserver {

using Millis = std::chrono::milliseconds;

// One piece of a reply: wait `pause`, then send `bytes`.
struct Chunk {
    Millis pause{0};
    std::string bytes;
};

struct Script {
    enum class Start { AfterRequestLine, AtOnce };
    enum class End { Close, Reset, StaySilent };

    // How long the accept queue stays full from the server's start: it listens with a
    // backlog of 0 and holds one connection of its own in the queue until then.
    Millis queueFullFor{0};
    bool closeOnAccept = false;
    Start start = Start::AfterRequestLine;
    std::vector<Chunk> chunks;
    End end = End::Close;
};

// After the request line: `bytes` in one piece, then `end`.
Script Reply(std::string bytes, Script::End end = Script::End::Close);
// After the request line: `bytes` in pieces of `size`, each after `pause`, then `end`.
Script Pieces(const std::string& bytes, std::size_t size, Millis pause,
              Script::End end = Script::End::Close);
// Reads the request and sends nothing, staying open.
Script Silent();
// Closes each connection as soon as it is accepted.
Script CloseOnAccept();

class ScriptedServer {
  public:
    // Listens at once; throws std::runtime_error when it cannot (address not on loopback
    // of this namespace, port taken). Port 0 takes a free port: see Port().
    ScriptedServer(std::string address, Script script, std::uint16_t port = 80);
    ~ScriptedServer();
    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

    const std::string& Address() const { return address_; }
    std::uint16_t Port() const { return port_; }

    // Connections accepted so far.
    std::size_t Accepted() const;
    // Connections whose script has been played to its end (closed, reset, or silent).
    std::size_t Served() const;
    // Connections that the client closed or reset.
    std::size_t ClosedByClient() const;
    // The bytes that each connection sent, in the order accepted.
    std::vector<std::string> Requests() const;

    // Wait up to `timeout` until the count reaches `n`; false if it did not.
    bool WaitAccepted(std::size_t n, Millis timeout = Millis(5000)) const;
    bool WaitServed(std::size_t n, Millis timeout = Millis(5000)) const;
    bool WaitClosedByClient(std::size_t n, Millis timeout = Millis(5000)) const;

  private:
    struct Connection;
    void Run();
    // Takes the server's own connection out of the accept queue, which then takes clients.
    void EmptyQueue();
    void Accept(std::vector<Connection>& connections);
    void Pump(Connection& c);
    bool WaitCount(const std::size_t& count, std::size_t n, Millis timeout) const;

    const std::string address_;
    const Script script_;
    std::uint16_t port_ = 0;
    int listener_ = -1;
    int wake_ = -1;
    int filler_ = -1;  // the connection that keeps the accept queue full, or -1
    std::chrono::steady_clock::time_point queueFullUntil_{};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool stop_ = false;
    std::size_t accepted_ = 0;
    std::size_t served_ = 0;
    std::size_t closedByClient_ = 0;
    std::vector<std::string> requests_;

    std::thread thread_;
};

}  // namespace testserver
