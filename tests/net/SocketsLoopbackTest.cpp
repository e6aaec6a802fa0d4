// TSockets on real loopback sockets against the scripted server, with a handler for
// every event, as the main window wires it.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <chrono>

#include "HostNames.h"
#include "SocketsRecorder.h"
#include "net/Sockets.h"
#include "platform/winsock/WinSock.h"
#include "support/EventWait.h"
#include "support/ModalAnswerer.h"
#include "support/server/ScriptedServer.h"

using testserver::Millis;
using testserver::Script;
using testserver::ScriptedServer;
using testwait::Pump;
using testwait::WaitFor;
using Errors = std::vector<std::pair<int, std::string>>;
using Events = std::vector<std::string>;

namespace {

// Makes a reply whose neighbouring 255-byte chunks differ, so that a chunk lost, repeated or out
// of order shows when the whole is compared. Byte 0 is 0, byte 1 is 37, and byte 255, the first of
// the second chunk, is (9435 + 1) % 256 = 220.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 37 + i / 255) % 256);  // NUL and 8-bit bytes too
    }
    return s;
}

// The interval of the component's armed timer, 0 when none is armed.
int TimerInterval(TSockets& s) {
    // The loop returns in its first pass, so it only serves to take the first timer, if there is
    // one. The interval is in milliseconds.
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(&s)) {
        return t.interval;
    }
    return 0;
}

// One conversation: a reply of size bytes, sent in pieces of at most piece bytes with pauseMs
// between them. 600 bytes in pieces of 90 make six full pieces and one of 60.
struct Reply {
    const char* name;
    std::size_t size;
    std::size_t piece;
    int pauseMs;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in its
// messages; without it the struct would be shown as raw bytes.
void PrintTo(const Reply& r, std::ostream* os) {
    *os << r.name;
}

class SocketsConversation : public ::testing::TestWithParam<Reply> {};

TEST_P(SocketsConversation, ConnectSendThenChunksOfAtMost255ThenTheCloseAfterTheLastByte) {
    const Reply& r = GetParam();
    const std::string reply = Pattern(r.size);
    ScriptedServer server("127.0.0.2", testserver::Pieces(reply, r.piece, Millis(r.pauseMs)));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /index.html\r\n";
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_NE(sockets.SocketHandle, -1);
    ASSERT_TRUE(WaitFor([&]() { return log.Count("closed") == 1; }, Millis(20000)));
    // Keeps handling messages for a while after the close, so that a late event would be recorded.
    // Without this the check that "closed" is the last event would prove little.
    Pump(Millis(100));

    EXPECT_EQ(log.Received(), reply);
    EXPECT_TRUE(log.errors.empty());
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(log.events.front(), "connected");
    EXPECT_EQ(log.events.back(), "closed") << "nothing after the close";
    EXPECT_EQ(log.Count("connected"), 1u);
    EXPECT_EQ(log.Count("closed"), 1u);
    // One chunk per data event: an event that read nothing, or read twice, would upset the count.
    EXPECT_EQ(log.Count("data"), log.chunks.size());
    for (const std::string& c : log.chunks) {
        EXPECT_FALSE(c.empty()) << "a data event with nothing to read";
        EXPECT_LE(c.size(), 255u);
    }
    // The recorder's events, sockets and senders run in parallel, one entry each per event. The
    // handle still holds its number here, because the close by the server does not reset it;
    // Disconnect below does.
    for (std::size_t i = 0; i < log.events.size(); ++i) {
        EXPECT_EQ(log.sockets[i], sockets.SocketHandle);
        EXPECT_EQ(log.senders[i], &sockets);
    }
    ASSERT_TRUE(server.WaitAccepted(1));
    EXPECT_EQ(server.Requests().at(0), "GET /index.html\r\n");

    sockets.Disconnect();
    EXPECT_EQ(sockets.SocketHandle, -1);
    EXPECT_TRUE(log.errors.empty());
}

// The sizes sit around the limit of 255 bytes per read: 255 fits in one chunk, 256 leaves a single
// byte for a second, and 600 needs at least three (255 + 255 + 90). 100000 bytes need at least 393
// reads.
INSTANTIATE_TEST_SUITE_P(Replies, SocketsConversation,
                         ::testing::Values(Reply{"OneByte", 1, 1, 0},
                                           Reply{"OneChunk", 255, 255, 0},
                                           Reply{"OneChunkAndOneByte", 256, 256, 0},
                                           Reply{"SixHundredAtOnce", 600, 600, 0},
                                           Reply{"SixHundredInPieces", 600, 90, 15},
                                           Reply{"ByteByByte", 30, 1, 5},
                                           Reply{"AHundredKilobytes", 100000, 100000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// In asynchronous mode a refusal is not reported by the connected event. The handler sends its
// request on that event, and this send is what brings up error 10061.
TEST(SocketsLoopback, ARefusedConnectionStillConnectsAndTheSendReportsIt) {
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /\r\n";
    sockets.IPAddr = "127.0.0.3";  // nobody listens there
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_NE(sockets.SocketHandle, -1);
    ASSERT_TRUE(WaitFor([&]() { return log.Count("error") == 1; }));
    // Time for a "closed" or a second error to turn up, which the exact list of events below would
    // then show.
    Pump(Millis(200));
    EXPECT_EQ(log.events, (Events{"connected", "error"}));
    EXPECT_EQ(log.errors, (Errors{{10061, "Connection refused"}}));
    // The handle is still open, so this receive really runs. It returns an empty string and adds
    // the second entry to the errors.
    EXPECT_EQ(sockets.GetText(), "");
    EXPECT_EQ(log.errors.size(), 2u) << "a failed receive reports once";
    sockets.Disconnect();
    EXPECT_EQ(sockets.SocketHandle, -1);
}

TEST(SocketsLoopback, AnUnresolvableNameReports666AndNothingElseFollows) {
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.IPAddr = "no-such-host.invalid";
    sockets.Port = "80";
    sockets.SConnect();
    // No waiting is needed before these checks: the look-up fails inside SConnect, which has
    // already called the error handler when it returns. The .invalid domain is reserved, so no
    // name server should know the name.
    EXPECT_EQ(sockets.SocketHandle, -1);
    EXPECT_EQ(log.errors, (Errors{{666, "Cannot convert host address"}}));
    Pump(Millis(200));
    EXPECT_EQ(log.events, (Events{"error"}));
}

TEST(SocketsLoopback, AHostNameIsResolved) {
    if (!MachineResolves("localhost")) {
        GTEST_SKIP() << "this machine cannot resolve localhost";
    }
    ScriptedServer server("127.0.0.1", testserver::Reply("local"));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /\r\n";
    sockets.IPAddr = "localhost";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("closed") == 1; }));
    EXPECT_EQ(log.Received(), "local");
    sockets.Disconnect();
}

TEST(SocketsLoopback, EmptyPortOrAddressShowsItsBoxEvenWithAHandler) {
    struct Case {
        const char* port;
        const char* address;
        const char* text;
    };
    const Case cases[] = {{"", "127.0.0.1", "No Port Specified"},
                          {"80", "", "No IP Address Specified"},
                          {"", "", "No Port Specified"}};
    // The port is looked at before the address, so the last case, with both empty, shows the
    // port's text and just one box.
    for (const Case& c : cases) {
        TSockets sockets(nullptr);
        SocketsRecorder log(sockets);
        sockets.Port = c.port;
        sockets.IPAddr = c.address;
        ModalAnswerer answerer;
        // The answer has to be lined up before SConnect, since the box is modal and opens inside
        // that call.
        answerer.Press(QMessageBox::Cancel);
        sockets.SConnect();
        ASSERT_EQ(answerer.Seen().size(), 1u) << c.text;
        const SeenBox& box = answerer.Seen()[0];
        EXPECT_EQ(box.caption.toStdString(), "WINSOCK ERROR");
        EXPECT_EQ(box.text.toStdString(), c.text);
        EXPECT_EQ(box.buttons, (QStringList{"OK", "Cancel"}));
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_TRUE(log.events.empty()) << "the handler is not called";
        EXPECT_EQ(sockets.SocketHandle, -1);
    }
}

TEST(SocketsLoopback, ASecondDisconnectReports10038AndLeavesNoSocket) {
    // A silent server does not close by itself, so the close it sees below must be the client's.
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("connected") == 1; }));
    sockets.Disconnect();
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(sockets.SocketHandle, -1);
    EXPECT_TRUE(server.WaitClosedByClient(1));
    // The handle is -1 by now. The call still goes through and reports the error, rather than
    // passing over a socket that is already closed.
    sockets.Disconnect();
    EXPECT_EQ(log.errors, (Errors{{10038, "Socket operation on non-socket"}}));
    EXPECT_EQ(sockets.SocketHandle, -1);
}

TEST(SocketsLoopback, EachNotificationCodeFiresItsEventAndNoOtherCodeFiresAnything) {
    struct Case {
        std::uint16_t code;
        std::uint16_t error;
        const char* event;  // nullptr: nothing
    };
    // The code is compared as a whole, not bit by bit: 0x31 is 1 + 16 + 32, three codes that each
    // fire an event alone, and together they fire nothing.
    const Case cases[] = {
        {1, 0, "data"},       {32, 0, "closed"},        {8, 0, "available"},
        {16, 0, "connected"}, {16, 10061, "connected"},  // the error half is not looked at
        {0, 0, nullptr},      {2, 0, nullptr},          {4, 0, nullptr},
        {64, 0, nullptr},     {0x31, 0, nullptr},       {0xFFFF, 0, nullptr},
    };
    for (const Case& c : cases) {
        TSockets sockets(nullptr);
        SocketsRecorder log(sockets);
        // There is no real socket behind these messages. A handler that read on the data event
        // would fail and add an error to the list.
        log.readOnData = false;
        // Hands the notification straight to the component: the socket number goes in the first
        // parameter, and the second carries the code in its low half and the error in its high
        // half.
        sockets.Perform(WM_USER, 7, MakeLong(c.code, c.error));
        if (c.event == nullptr) {
            EXPECT_TRUE(log.events.empty()) << "code " << c.code;
        } else {
            EXPECT_EQ(log.events, Events{c.event}) << "code " << c.code;
            EXPECT_EQ(log.sockets, std::vector<std::uint16_t>{7}) << "the message's socket";
        }
    }
}

TEST(SocketsLoopback, ABlockingCallThatOutlastsTimeoutIsCancelledAndReportedTwice) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.SetNonBlocking(false);
    sockets.Timeout = 1;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_NE(sockets.SocketHandle, -1);
    sockets.SetText("GET /\r\n");
    EXPECT_TRUE(log.errors.empty());
    bool armedWhileWaiting = false;
    int ticks = 0;
    QTimer ticker;
    // The ticker runs on the same thread as GetText, so it can only tick if the waiting call
    // handles messages. It also looks at timer 10 from inside the wait, and the flag stays true
    // once it has been seen armed.
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        ++ticks;
        armedWhileWaiting = armedWhileWaiting || sockets.TimerArmed(10);
    });
    ticker.start(50);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sockets.GetText(), "");
    // A little less than the full second, to leave room for a timer that fires slightly early.
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(900));
    // The first report comes from the timeout, the second from the receive that it cancelled, so
    // the order is fixed.
    EXPECT_EQ(log.errors,
              (Errors{{10060, "Blocking call timed out"}, {10004, "Interrupted system call"}}));
    EXPECT_TRUE(armedWhileWaiting);
    // A tick every 50 ms over one second gives about 20, so more than 5 holds on a slow machine
    // too.
    EXPECT_GT(ticks, 5) << "the window kept handling messages while the call waited";
    EXPECT_FALSE(sockets.TimerArmed(10));
    EXPECT_FALSE(winsock::WSAIsBlocking());
    EXPECT_TRUE(log.events == (Events{"error", "error"})) << "no events in blocking mode";
    sockets.Disconnect();
}

TEST(SocketsLoopback, ABlockingExchangeReadsTheReplyChunkByChunk) {
    const std::string reply = Pattern(700);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.SetNonBlocking(false);
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    sockets.SetText("GET /\r\n");
    std::string received;
    // 700 bytes take at least three reads (255 + 255 + 190), and more if the data arrives in
    // smaller parts. An empty string marks the end; the limit of ten keeps the loop from running
    // on if that end never comes.
    for (int i = 0; i < 10; ++i) {
        const std::string chunk = sockets.GetText();
        EXPECT_LE(chunk.size(), 255u);
        if (chunk.empty()) {
            break;
        }
        received += chunk;
    }
    EXPECT_EQ(received, reply);
    EXPECT_TRUE(log.events.empty());
    sockets.Disconnect();
    EXPECT_TRUE(log.errors.empty());
}

// Unlike the asynchronous case, the refusal is known when SConnect returns, so it is reported
// there and no send is needed to bring it up.
TEST(SocketsLoopback, ABlockingConnectThatIsRefusedReportsFromSConnect) {
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.SetNonBlocking(false);
    sockets.IPAddr = "127.0.0.3";
    sockets.Port = "80";
    sockets.SConnect();
    EXPECT_EQ(log.errors, (Errors{{10061, "Connection refused"}}));
    EXPECT_NE(sockets.SocketHandle, -1) << "the socket stays open for the caller to close";
    // Closing the socket of a failed connection adds no report of its own.
    sockets.Disconnect();
    EXPECT_EQ(log.errors.size(), 1u);
}

TEST(SocketsLoopback, WithTimeoutZeroABlockingCallArmsNoTimer) {
    // The single piece comes only after 1.2 s, so the look at 100 ms falls well inside the wait.
    ScriptedServer server("127.0.0.2", testserver::Pieces("late", 4, Millis(1200)));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.SetNonBlocking(false);
    sockets.Timeout = 0;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    sockets.SetText("GET /\r\n");
    // Both flags start with the value that fails the test, so a callback that never ran cannot
    // pass for a good result.
    bool armed = true;
    bool waiting = false;
    QTimer::singleShot(100, [&]() {
        armed = sockets.TimerArmed(10);
        waiting = winsock::WSAIsBlocking();
    });
    EXPECT_EQ(sockets.GetText(), "late");
    EXPECT_TRUE(waiting);
    EXPECT_FALSE(armed);
    EXPECT_TRUE(log.errors.empty());
    sockets.Disconnect();
}

TEST(SocketsLoopback, AStrayTimerMessageKillsTheTimerAndReportsNothing) {
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    // A minute is far longer than the test runs, so the timer cannot go off by itself; the message
    // below is the only one, and no call is waiting when it comes.
    sockets.SetTimer(10, 60000);
    sockets.Perform(WM_TIMER, 10, 0);
    EXPECT_FALSE(sockets.TimerArmed(10));
    EXPECT_TRUE(log.events.empty());
}

TEST(SocketsLoopback, ASilentServerEndsTheSessionWithConnectionTimedOut) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /\r\n";
    sockets.Timeout = 1;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    const auto start = std::chrono::steady_clock::now();
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("error") == 1; }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, Millis(900));
    EXPECT_EQ(log.events, (Events{"connected", "error"}));
    // The code is the same as for a blocking call that times out, but the text is different.
    EXPECT_EQ(log.errors, (Errors{{10060, "Connection timed out"}}));
    // Longer than the one-second timeout, so a timer left running would go off again and report a
    // second time.
    Pump(Millis(1500));
    EXPECT_EQ(log.errors.size(), 1u) << "reported once";
    sockets.Disconnect();
    EXPECT_FALSE(sockets.TimerArmed(10));
}

TEST(SocketsLoopback, ASlowServerThatSendsWithinEachTimeoutIsNeverCutOff) {
    // Four pieces 600 ms apart take at least 1.8 s from first to last, beyond the timeout of 1 s,
    // while each gap stays below it. The session lasts only if the timer starts afresh as data
    // arrives.
    ScriptedServer server("127.0.0.2", testserver::Pieces("abcd", 1, Millis(600)));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /\r\n";
    sockets.Timeout = 1;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(
        WaitFor([&]() { return log.Count("closed") == 1 || !log.errors.empty(); }, Millis(10000)));
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(log.Received(), "abcd");
    EXPECT_FALSE(sockets.TimerArmed(10)) << "nothing to guard after the close";
    sockets.Disconnect();
}

TEST(SocketsLoopback, TimeoutsAboveSixtyFiveSecondsAreHonoured) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.Timeout = 100;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    // The interval is read from the dispatcher instead of waiting 100 s. 100000 ms does not fit in
    // 16 bits, where it would wrap to 34464. The timer is armed as soon as SConnect returns, so it
    // covers the connecting too.
    EXPECT_EQ(TimerInterval(sockets), 100000);
    ASSERT_TRUE(WaitFor([&]() { return log.Count("connected") == 1; }));
    EXPECT_EQ(TimerInterval(sockets), 100000);
    sockets.Disconnect();
    EXPECT_EQ(TimerInterval(sockets), 0);
}

TEST(SocketsLoopback, WithTimeoutZeroAnAsynchronousSessionIsNotGuarded) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.Timeout = 0;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("connected") == 1; }));
    EXPECT_FALSE(sockets.TimerArmed(10));
    sockets.Disconnect();
}

TEST(SocketsLoopback, NothingOfADisconnectedSessionArrivesAfterward) {
    Script script = testserver::Reply(Pattern(3000));
    // No request is sent in this test, so the server must talk without waiting for one.
    script.start = Script::Start::AtOnce;
    ScriptedServer talker("127.0.0.2", script);
    ScriptedServer silent("127.0.0.4", testserver::Silent());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    int firstSocket = -1;
    // The first chunk leaves data waiting, so the next data event is on its way when the
    // handler closes and connects anew.
    log.afterData = [&]() {
        // Only the first data event switches servers. SocketHandle is read before Disconnect,
        // which resets it to -1. Port keeps its value, so only the address is set for the second
        // session.
        if (firstSocket == -1) {
            firstSocket = sockets.SocketHandle;
            sockets.Disconnect();
            sockets.IPAddr = "127.0.0.4";
            sockets.SConnect();
        }
    };
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("connected") == 2; }));
    // Gives a leftover event of the first session time to arrive; the exact list below allows
    // neither a second "data" nor a "closed".
    Pump(Millis(200));
    EXPECT_EQ(log.events, (Events{"connected", "data", "connected"}));
    // As the two numbers differ, the one recorded with the last event tells which session it
    // belongs to.
    EXPECT_NE(sockets.SocketHandle, firstSocket);
    EXPECT_EQ(log.sockets.back(), sockets.SocketHandle);
    EXPECT_EQ(log.chunks.at(0).size(), 255u);
    sockets.Disconnect();
    EXPECT_TRUE(log.errors.empty());
}

TEST(SocketsLoopback, GetTextAfterThePeerClosedIsEmptyWithoutAReport) {
    ScriptedServer server("127.0.0.2", testserver::CloseOnAccept());
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(WaitFor([&]() { return log.Count("closed") == 1; }));
    // The socket is still open on this side after the close event, so the receive runs and finds
    // the end of the stream, which counts as a normal end and not as an error.
    EXPECT_EQ(sockets.GetText(), "");
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(log.events, (Events{"connected", "closed"}));
    sockets.Disconnect();
}

TEST(SocketsLoopback, AResetInTheReplyKeepsTheDataThenReportsOnceThenCloses) {
    const std::string reply = Pattern(600);
    ScriptedServer server("127.0.0.2", testserver::Reply(reply, Script::End::Reset));
    TSockets sockets(nullptr);
    SocketsRecorder log(sockets);
    log.sendOnConnect = "GET /\r\n";
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    // The close is waited for because it comes last, after the data and the error; by then both
    // have been recorded.
    ASSERT_TRUE(WaitFor([&]() { return log.Count("closed") == 1; }));
    EXPECT_EQ(log.Received(), reply);
    EXPECT_EQ(log.errors, (Errors{{10054, "Connection reset by peer"}}));
    EXPECT_EQ(log.events.back(), "closed");
    sockets.Disconnect();
}

TEST(SocketsLoopback, TheControlDrawsNothing) {
    QWidget owner;
    owner.resize(200, 200);
    TSockets sockets(&owner);
    sockets.setGeometry(120, 160, 32, 32);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    // DrawChildren without DrawWindowBackground keeps Qt from filling in the background, so a
    // pixel that is no longer magenta was painted by the control. The empty target point puts the
    // control's corner at the image's corner, wherever it sits in its owner.
    sockets.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            // ASSERT stops at the first changed pixel; EXPECT could report up to 1024 of them.
            ASSERT_EQ(image.pixel(x, y), QColor(Qt::magenta).rgba()) << x << "," << y;
        }
    }
}

TEST(SocketsLoopback, DefaultsAreAsynchronousWithThirtySecondsAndNoSocket) {
    // No recorder is attached here, since it would set the very handlers that are checked to be
    // empty.
    TSockets sockets(nullptr);
    EXPECT_TRUE(sockets.GetNonBlocking());
    EXPECT_EQ(sockets.Timeout, 30);
    EXPECT_EQ(sockets.SocketHandle, -1);
    EXPECT_EQ(sockets.IPAddr, "");
    EXPECT_EQ(sockets.Port, "");
    EXPECT_FALSE(sockets.OnDataAvailable || sockets.OnSessionClosed || sockets.OnSessionAvailable ||
                 sockets.OnSessionConnected || sockets.OnErrorOccurred);
    sockets.SetNonBlocking(false);
    EXPECT_FALSE(sockets.GetNonBlocking());
    sockets.SetNonBlocking(true);
    EXPECT_TRUE(sockets.GetNonBlocking());
}

}  // namespace
