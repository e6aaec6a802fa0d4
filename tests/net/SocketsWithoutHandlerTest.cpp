// TSockets with no OnErrorOccurred handler: each report shows its own box, and all but the
// time-out then end the program with exit code 0. The ending cases run in a child process;
// the child writes each box it answers to its error output, where the test reads them.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RecordingWinSock.h"
#include "net/Sockets.h"
#include "support/EventWait.h"
#include "support/ModalAnswerer.h"
#include "support/server/ScriptedServer.h"

using testserver::Millis;
using testserver::ScriptedServer;

namespace {

// Answers every box with `button` after writing "BOX[caption][text][buttons][icon]" to
// the error output, CR LF written as "|".
void AnswerAndTell(ModalAnswerer& answerer, QMessageBox::StandardButton button, int boxes) {
    for (int i = 0; i < boxes; ++i) {
        answerer.Act([button](QWidget* modal) {
            const SeenBox seen = Describe(modal);
            QString text = seen.text;
            text.replace("\r\n", "|");
            std::fprintf(stderr, "BOX[%s][%s][%s][%d]\n", seen.caption.toUtf8().constData(),
                         text.toUtf8().constData(), seen.buttons.join(",").toUtf8().constData(),
                         static_cast<int>(seen.icon));
            std::fflush(stderr);
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->button(button)->click();
            }
        });
    }
}

class SocketsWithoutHandler : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The children end through exit() from inside a handler, with the application
        // object still on main's stack: what the libraries hold then is no leak, but a
        // leak checker would change the exit code that these tests look at.
        const char* given = std::getenv("ASAN_OPTIONS");
        std::string options = given != nullptr ? given : "";
        if (options.find("detect_leaks=0") == std::string::npos) {
            options += options.empty() ? "detect_leaks=0" : ":detect_leaks=0";
            setenv("ASAN_OPTIONS", options.c_str(), 1);
        }
    }
};

TEST_F(SocketsWithoutHandler, ASocketErrorShowsTheFullMessageThenEndsTheProgram) {
    for (QMessageBox::StandardButton answer : {QMessageBox::Ok, QMessageBox::Cancel}) {
        EXPECT_EXIT(
            {
                TSockets sockets(nullptr);
                ModalAnswerer answerer;
                AnswerAndTell(answerer, answer, 1);
                sockets.Disconnect();  // no socket open
                std::fprintf(stderr, "WENT ON\n");
                std::exit(3);
            },
            ::testing::ExitedWithCode(0),
            "BOX\\[WINSOCK ERROR\\]\\[Error 10038 in function Disconnect \\(closesocket\\)"
            "\\|Socket operation on non-socket\\]\\[OK,Cancel\\]\\[0\\]\n");
    }
}

TEST_F(SocketsWithoutHandler, ASimpleErrorShowsItsTextAloneThenEndsTheProgram) {
    EXPECT_EXIT(
        {
            TSockets sockets(nullptr);
            ModalAnswerer answerer;
            AnswerAndTell(answerer, QMessageBox::Ok, 1);
            sockets.IPAddr = "no-such-host.invalid";
            sockets.Port = "80";
            sockets.SConnect();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0),
        "BOX\\[Simple WINSOCK error\\]\\[Cannot convert host address\\]\\[OK,Cancel\\]\\[0\\]\n");
}

TEST_F(SocketsWithoutHandler, ABlockingTimeOutShowsItsBoxGoesOnThenTheInterruptedCallEndsIt) {
    EXPECT_EXIT(
        {
            ScriptedServer server("127.0.0.2", testserver::Silent());
            TSockets sockets(nullptr);
            ModalAnswerer answerer;
            AnswerAndTell(answerer, QMessageBox::Cancel, 2);
            sockets.SetNonBlocking(false);
            sockets.Timeout = 1;
            sockets.IPAddr = "127.0.0.2";
            sockets.Port = "80";
            sockets.SConnect();
            sockets.GetText();
            std::exit(3);
        },
        ::testing::ExitedWithCode(0),
        "BOX\\[WINSOCK CALL CANCELED\\]\\[Error 10060\\|Blocking call timed out\\]"
        "\\[OK,Cancel\\]\\[0\\]\n"
        // Qt may say something of its own between the two.
        "(.|\n)*BOX\\[WINSOCK ERROR\\]\\[Error 10004 in function GetText \\(Recv\\)"
        "\\|Interrupted system call\\]\\[OK,Cancel\\]\\[0\\]\n");
}

TEST_F(SocketsWithoutHandler, AFailedStartUpEndsTheProgramFromTheConstructor) {
    EXPECT_EXIT(
        {
            RecordingWinSock ws;
            ws.failWith["WSAStartup"] = winsock::WSAVERNOTSUPPORTED;
            const winsock::ScopedApi installed(ws);
            ModalAnswerer answerer;
            AnswerAndTell(answerer, QMessageBox::Ok, 1);
            TSockets sockets(nullptr);
            std::exit(3);
        },
        ::testing::ExitedWithCode(0),
        "BOX\\[WINSOCK ERROR\\]\\[Error 10092 in function Constructor \\(WSAStartup\\)"
        "\\|WinSock DLL cannot support this application\\]\\[OK,Cancel\\]\\[0\\]\n");
}

TEST_F(SocketsWithoutHandler, ASilentServersTimeOutShowsItsBoxAndTheProgramGoesOn) {
    ScriptedServer server("127.0.0.2", testserver::Silent());
    TSockets sockets(nullptr);
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok);
    sockets.Timeout = 1;
    sockets.IPAddr = "127.0.0.2";
    sockets.Port = "80";
    sockets.SConnect();
    ASSERT_TRUE(testwait::WaitFor([&]() { return answerer.Seen().size() == 1; }));
    const SeenBox& box = answerer.Seen()[0];
    EXPECT_EQ(box.caption.toStdString(), "WINSOCK CALL CANCELED");
    EXPECT_EQ(box.text.toStdString(), "Error 10060\r\nConnection timed out");
    EXPECT_EQ(box.buttons, (QStringList{"OK", "Cancel"}));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    sockets.Disconnect();
    EXPECT_EQ(sockets.SocketHandle, -1);
}

TEST_F(SocketsWithoutHandler, TheBoxesOfAnEmptyPortOrAddressDoNotEndTheProgram) {
    TSockets sockets(nullptr);
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::Cancel);
    sockets.Port = "";
    sockets.IPAddr = "127.0.0.1";
    sockets.SConnect();
    sockets.Port = "80";
    sockets.IPAddr = "";
    sockets.SConnect();
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].text.toStdString(), "No Port Specified");
    EXPECT_EQ(answerer.Seen()[1].text.toStdString(), "No IP Address Specified");
    EXPECT_EQ(sockets.SocketHandle, -1);
}

}  // namespace
