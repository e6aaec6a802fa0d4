// TSockets through the scripted WinSock: which calls it makes, in which order, with which
// values, and what it does when one of them fails.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>

#include "RecordingWinSock.h"
#include "SocketsRecorder.h"
#include "net/Sockets.h"
#include "platform/rtl/Exceptions.h"
#include "platform/winsock/WinSock.h"
#include "support/EventWait.h"
#include "support/server/ScriptedServer.h"

using testserver::Millis;
using testserver::ScriptedServer;
using testwait::WaitFor;
using Calls = std::vector<std::string>;
using Errors = std::vector<std::pair<int, std::string>>;

namespace {

// Gives the interval in milliseconds of the first timer registered for the component, or 0 when it
// has none.
int TimerInterval(TSockets& s) {
    for (const auto& t : QAbstractEventDispatcher::instance()->registeredTimers(&s)) {
        return t.interval;
    }
    return 0;
}

// The scripted WinSock installed for the life of the test, with a component made on it.
class SocketsScripted : public ::testing::Test {
  protected:
    // The scripted WinSock is installed while the fixture's members are built, before this runs,
    // so the component's start-up call is already recorded. Clearing the list lets a test compare
    // its calls from index 0.
    void SetUp() override {
        sockets_ = std::make_unique<TSockets>(nullptr);
        log_ = std::make_unique<SocketsRecorder>(*sockets_);
        ASSERT_EQ(ws_.calls, Calls{"WSAStartup(0x101)"});
        ws_.calls.clear();
    }
    void TearDown() override {
        // A test may have destroyed the component or closed its socket already, and a Disconnect
        // without a socket would report 10038.
        if (sockets_ && sockets_->SocketHandle != -1) {
            sockets_->Disconnect();
        }
        log_.reset();
        sockets_.reset();
    }
    // The calls since the last look, and forget them.
    Calls Take() {
        Calls c = ws_.calls;
        ws_.calls.clear();
        return c;
    }
    // In asynchronous mode this returns while the connection is still under way. Tests that need
    // it open wait for the connected event.
    void Connect(const char* address, const char* port = "80") {
        sockets_->IPAddr = address;
        sockets_->Port = port;
        sockets_->SConnect();
    }

    // Members are built in this order and destroyed in reverse, so the script exists before it is
    // installed and outlives its installation.
    RecordingWinSock ws_;
    winsock::ScopedApi installed_{ws_};
    std::unique_ptr<TSockets> sockets_;
    std::unique_ptr<SocketsRecorder> log_;
};

TEST_F(SocketsScripted, ADottedAddressMakesNoHostLookupAndTheCallsComeInOrder) {
    Connect("127.0.0.3");
    // No service is called 80, so the text is converted and goes through htons. 0x31 asks for the
    // read (1), connect (16) and close (32) notifications. The last call fetches the connect's
    // error, which is 10035 and not reported.
    EXPECT_EQ(Take(),
              (Calls{"getservbyname(80,tcp)", "htons(80)", "inet_addr(127.0.0.3)",
                     "getprotobyname(tcp)", "socket(2,1,6)", "WSAAsyncSelect(s,w,1024,0x31)",
                     "connect(s,127.0.0.3:80,16)", "WSAGetLastError()"}));
    EXPECT_TRUE(log_->errors.empty()) << "10035: the connection is under way";
    sockets_->Disconnect();
    // Selecting with 0 stops the notifications before the socket goes. Shutdown 2 ends both
    // directions, and the {1,0} option is linger on with zero seconds, so the close does not wait
    // for unsent data.
    EXPECT_EQ(Take(), (Calls{"WSAAsyncSelect(s,w,1024,0x0)", "WSAIsBlocking()", "shutdown(s,2)",
                             "setsockopt(s,0xffff,0x80,{1,0},4)", "closesocket(s)"}));
    EXPECT_EQ(sockets_->SocketHandle, -1);
}

TEST_F(SocketsScripted, AHostNameIsLookedUpWhenInetAddrRefusesIt) {
    // Asked of the system directly, so it gives the address in network byte order without adding
    // to the recorded calls.
    ws_.hostAddress = winsock::SystemApi().inet_addr("127.0.0.3");
    Connect("server.test");
    const Calls calls = Take();
    ASSERT_GE(calls.size(), 6u);
    EXPECT_EQ(calls[2], "inet_addr(server.test)");
    EXPECT_EQ(calls[3], "gethostbyname(server.test)");
    EXPECT_EQ(calls[4], "getprotobyname(tcp)");
    // The host look-up adds one call, which moves the connect from index 6 to 7.
    EXPECT_EQ(calls[7], "connect(s,127.0.0.3:80,16)");
}

TEST_F(SocketsScripted, AServiceEntryGivesThePortWithoutAConversion) {
    // The entry's port is already in network byte order. A second swap would turn 8080 (0x1F90)
    // into 36895 (0x901F) on a little-endian machine.
    ws_.servicePort = winsock::SystemApi().htons(8080);
    Connect("127.0.0.3", "http-alt");
    const Calls calls = ws_.CallsBut("WSAGetLastError");
    EXPECT_EQ(calls.at(0), "getservbyname(http-alt,tcp)");
    EXPECT_EQ(calls.at(1), "inet_addr(127.0.0.3)") << "no htons for a service's port";
    EXPECT_EQ(calls.at(5), "connect(s,127.0.0.3:8080,16)");
}

// Leading blanks, a $ for hexadecimal and a minus sign are accepted, and the number is then cut to
// 16 bits. $50 is 80, 65616 is 65536 + 80, and -1 becomes 65535.
TEST_F(SocketsScripted, ThePortTextIsConvertedByTheRunTimesRules) {
    struct Case {
        const char* port;
        const char* connected;  // the port that connect is given
    };
    const Case cases[] = {{"80", "127.0.0.3:80,16"},
                          {"  8080", "127.0.0.3:8080,16"},
                          {"$50", "127.0.0.3:80,16"},
                          {"65616", "127.0.0.3:80,16"},  // the low 16 bits
                          {"-1", "127.0.0.3:65535,16"},
                          {"0000000000000000000000000000080", "127.0.0.3:80,16"}};  // 31
    for (const Case& c : cases) {
        Connect("127.0.0.3", c.port);
        const Calls calls = ws_.CallsBut("WSAGetLastError");
        EXPECT_EQ(calls.at(6), std::string("connect(s,") + c.connected + ")") << c.port;
        // Each case needs a closed socket and an empty call list, or the index of the connect
        // would no longer be 6.
        sockets_->Disconnect();
        Take();
    }
}

// A bad port raises an exception from SConnect and does not go to the error event. The text with
// percent signs must come back unchanged in the message, which it would not if it were used as a
// format.
TEST_F(SocketsScripted, APortThatIsNoNumberRaisesTheConversionErrorWithTheTextAsData) {
    const std::string cases[] = {"no-such-service", "%s%n%x", "80a", std::string(32, '9'),
                                 "000000000000000000000000000000080"};
    for (const std::string& port : cases) {
        sockets_->IPAddr = "127.0.0.3";
        sockets_->Port = port;
        try {
            sockets_->SConnect();
            ADD_FAILURE() << "no error for " << port;
        } catch (const rtl::EConvertError& e) {
            EXPECT_EQ(std::string(e.what()), "'" + port + "' is not a valid integer value");
        }
        EXPECT_EQ(sockets_->SocketHandle, -1);
        for (const std::string& call : Take()) {
            // rfind with position 0 matches at the start of the string alone, so npos means that
            // the call is not a socket call.
            EXPECT_EQ(call.rfind("socket(", 0), std::string::npos) << "no socket for " << port;
            if (port.size() > 31) {
                EXPECT_EQ(call.rfind("getservbyname(", 0), std::string::npos)
                    << "a text longer than 31 characters is refused before any look-up";
            }
        }
    }
    EXPECT_TRUE(log_->events.empty());
}

// The text holds the bytes 0 to 254, so its length cannot be taken from a terminating NUL. With
// 100 bytes taken per send, the rest is offered again: 255, then 155, then 55.
TEST_F(SocketsScripted, A255ByteTextIsSentInFullWhenTakenInParts) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    std::string text(255, '\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        text[i] = static_cast<char>(i);
    }
    ws_.sendLimit = 100;
    log_->sendOnConnect = text;
    Connect("127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return log_->Count("connected") == 1; }));
    std::vector<std::string> sends;
    for (const std::string& c : ws_.calls) {
        if (c.rfind("send(", 0) == 0) {
            sends.push_back(c);
        }
    }
    EXPECT_EQ(sends, (Calls{"send(s,255,0)", "send(s,155,0)", "send(s,55,0)"}));
    EXPECT_EQ(ws_.sent, text);
    // The parts may reach the server one after another, so the wait is for the full length and not
    // just for a first request.
    ASSERT_TRUE(WaitFor([&]() {
        return server.Requests().size() == 1 && server.Requests()[0].size() == text.size();
    }));
    EXPECT_EQ(server.Requests()[0], text);
    EXPECT_TRUE(log_->errors.empty());
}

TEST_F(SocketsScripted, TextLongerThanAShortStringIsSentWhole) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    // 5 + 600 + 2 bytes make 607, well past the 255 that one receive is limited to. Sending has no
    // such limit.
    const std::string line = "GET /" + std::string(600, 'p') + "\r\n";
    log_->sendOnConnect = line;
    Connect("127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return log_->Count("connected") == 1; }));
    EXPECT_EQ(ws_.sent, line);
}

// Both calls return before they reach WinSock, so not even an error fetch is recorded.
TEST_F(SocketsScripted, AnEmptyTextMakesNoSendAndNoSocketMakesNoReceive) {
    sockets_->SetText("");
    EXPECT_EQ(sockets_->GetText(), "");
    EXPECT_EQ(Take(), Calls{});
    EXPECT_TRUE(log_->events.empty());
}

TEST_F(SocketsScripted, AFailedSocketIsReportedOnceAndSConnectGivesUp) {
    ws_.failWith["socket"] = winsock::WSAEMFILE;
    Connect("127.0.0.3");
    EXPECT_EQ(sockets_->SocketHandle, -1);
    EXPECT_EQ(log_->errors, (Errors{{10024, "Too many open files"}}));
    // The failed call and the fetch of its error must be the last two entries: no selection and no
    // connect on a socket that does not exist.
    const Calls calls = Take();
    EXPECT_EQ(calls.back(), "WSAGetLastError()") << "nothing after the report";
    EXPECT_EQ(calls[calls.size() - 2], "socket(2,1,6)");
}

// Protocol 6 is TCP's assigned number. The component falls back on it quietly when the look-up
// finds nothing.
TEST_F(SocketsScripted, WithoutATcpEntryTheProtocolIsSix) {
    ws_.failWith["getprotobyname"] = winsock::WSANO_DATA;
    Connect("127.0.0.3");
    const Calls calls = Take();
    EXPECT_EQ(calls.at(4), "socket(2,1,6)");
    EXPECT_TRUE(log_->errors.empty());
}

TEST_F(SocketsScripted, AFailedSelectIsReportedAndTheConnectIsStillTried) {
    ws_.failWith["WSAAsyncSelect"] = winsock::WSAEINVAL;
    Connect("127.0.0.3");
    // Compares the first error alone, since the connect that follows may add its own.
    EXPECT_EQ(log_->errors.at(0), (std::pair<int, std::string>{10022, "Invalid argument"}));
    const Calls calls = ws_.CallsBut("WSAGetLastError");
    EXPECT_EQ(calls.at(5), "WSAAsyncSelect(s,w,1024,0x31)");
    EXPECT_EQ(calls.at(6), "connect(s,127.0.0.3:80,16)");
}

// 10035 is the normal answer of a connect under way and is kept quiet, while this code is a real
// failure. The socket stays open after the report.
TEST_F(SocketsScripted, AConnectThatFailsOtherwiseThanWouldBlockIsReported) {
    ws_.failWith["connect"] = winsock::WSAEADDRNOTAVAIL;
    Connect("127.0.0.3");
    EXPECT_EQ(log_->errors, (Errors{{10049, "Can't assign requested address"}}));
    EXPECT_NE(sockets_->SocketHandle, -1) << "the caller disconnects";
}

TEST_F(SocketsScripted, BlockingModeSetsTheSocketBlockingAndGuardsEachCallWithTheTimer) {
    ScriptedServer server("127.0.0.2", testserver::Reply("reply"));
    sockets_->SetNonBlocking(false);
    sockets_->Timeout = 70;
    std::vector<std::string> guarded;
    // The hook runs before the call goes on, so it sees the timer as it stands while the call
    // waits. 70 seconds give 70000 ms, which is again more than 16 bits hold.
    ws_.onCall = [&](const std::string& name) {
        if (name == "connect" || name == "send" || name == "recv") {
            guarded.push_back(name + " " + std::to_string(TimerInterval(*sockets_)));
        }
    };
    Connect("127.0.0.2");
    sockets_->SetText("GET /\r\n");
    EXPECT_EQ(sockets_->GetText(), "reply");
    EXPECT_EQ(guarded, (Calls{"connect 70000", "send 70000", "recv 70000"}));
    EXPECT_FALSE(sockets_->TimerArmed(10));
    const Calls calls = ws_.CallsBut("WSAGetLastError");
    // In blocking mode this call takes the place of the selection, at the same index.
    EXPECT_EQ(calls.at(5), "ioctlsocket(s,FIONBIO,0)");
    EXPECT_EQ(calls.at(6), "connect(s,127.0.0.2:80,16)");
    EXPECT_TRUE(log_->errors.empty());
    Take();
    sockets_->Disconnect();
    EXPECT_EQ(Take().at(0), "WSAIsBlocking()") << "no selection to cancel in blocking mode";
}

TEST_F(SocketsScripted, DisconnectCancelsAWaitingCallBeforeItCloses) {
    // Scripted, because an asynchronous session has no waiting call of its own for Disconnect to
    // find.
    ws_.blocking = true;
    Connect("127.0.0.3");
    Take();
    sockets_->Disconnect();
    EXPECT_EQ(Take(),
              (Calls{"WSAAsyncSelect(s,w,1024,0x0)", "WSAIsBlocking()", "WSACancelBlockingCall()",
                     "shutdown(s,2)", "setsockopt(s,0xffff,0x80,{1,0},4)", "closesocket(s)"}));
    ws_.blocking.reset();
}

// A failed send is not tried again for the rest of the text: one send of 7 bytes, one report. The
// receive that follows is still made and reports its own error.
TEST_F(SocketsScripted, AFailedSendEndsTheTextAndAFailedReceiveGivesNothing) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    Connect("127.0.0.2");
    ASSERT_TRUE(WaitFor([&]() { return log_->Count("connected") == 1; }));
    ws_.failWith["send"] = winsock::WSAECONNRESET;
    ws_.failWith["recv"] = winsock::WSAENETRESET;
    Take();
    sockets_->SetText("GET /\r\n");
    EXPECT_EQ(sockets_->GetText(), "");
    EXPECT_EQ(ws_.CallsBut("WSAGetLastError"), (Calls{"send(s,7,0)", "recv(s,255,0)"}));
    EXPECT_EQ(log_->errors, (Errors{{10054, "Connection reset by peer"},
                                    {10052, "Network dropped connection on reset"}}));
    ws_.failWith.clear();
}

TEST_F(SocketsScripted, AFailedCleanupIsReportedFromTheDestructor) {
    ws_.failWith["WSACleanup"] = winsock::WSANOTINITIALISED;
    // The recorder is still alive here, so the error raised during destruction has a handler to go
    // to. TearDown then finds no component and skips its Disconnect.
    sockets_.reset();
    EXPECT_EQ(log_->errors, (Errors{{10093, "WinSock not initialized"}}));
    EXPECT_EQ(ws_.calls, (Calls{"WSACleanup()", "WSAGetLastError()"}));
    // The scripted failure left the system's start-up counted.
    EXPECT_EQ(winsock::SystemApi().WSACleanup(), 0);
}

}  // namespace
