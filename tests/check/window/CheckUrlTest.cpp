// The check of one URL line against servers on loopback: the request it sends, what it
// finds in the reply, and how it reports what goes wrong.
#include <gtest/gtest.h>
#include <time.h>

#include <netdb.h>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <fstream>

#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using testserver::Chunk;
using testserver::Millis;
using testserver::Script;
using testserver::ScriptedServer;

class CheckUrlTest : public ::testing::Test {
  protected:
    void SetUp() override { d->SearchText->setText("needle"); }
    // Every caption written to the step clue, in order.
    std::vector<std::string> RecordClues() {
        std::vector<std::string>* log = &clues;
        TPanel* clue = d->Clue;
        QObject::connect(clue, &TPanel::captionWritten,
                         [log, clue]() { log->push_back(clue->Caption().toStdString()); });
        return {};
    }
    WindowDriver d;
    std::vector<std::string> clues;
};

Script Chunks(std::vector<std::string> pieces, Millis pause = 30ms,
              Script::End end = Script::End::Close) {
    Script s;
    for (std::string& p : pieces) {
        s.chunks.push_back(Chunk{pause, std::move(p)});
    }
    s.end = end;
    return s;
}

TEST_F(CheckUrlTest, TheRequestIsGetWithThePathOfTheLine) {
    ScriptedServer server("127.0.0.2", testserver::Reply("no"));
    const std::string longPath = "/" + std::string(240, 'p');
    struct Case {
        std::string line;
        std::string request;
    };
    const Case cases[] = {
        {"127.0.0.2", "GET /\r\n"},
        {"http://127.0.0.2/", "GET /\r\n"},
        {"HTTP://127.0.0.2/Index.html", "GET /Index.html\r\n"},
        {"127.0.0.2/a/b?c=d, A title, with commas", "GET /a/b?c=d\r\n"},
        {"127.0.0.2/page a comment", "GET /page\r\n"},
        {"127.0.0.2/with space/x, title", "GET /with space/x\r\n"},
        {"127.0.0.2" + longPath, "GET " + longPath + "\r\n"},
    };
    std::size_t served = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_FALSE(CheckUrl(c.line));
        ++served;
        ASSERT_TRUE(server.WaitAccepted(served));
        ASSERT_TRUE(
            WaitFor([&] { return server.Requests().at(served - 1).size() >= c.request.size(); }));
        EXPECT_EQ(server.Requests().at(served - 1), c.request);
        EXPECT_EQ(UrlRec->Host, "127.0.0.2");
    }
}

TEST_F(CheckUrlTest, TheSearchTextIsFoundWhereverTheReplySplitsIt) {
    struct Case {
        const char* name;
        Script script;
        QString search;
        bool found;
    };
    const std::string page600 = std::string(250, 'a') + "NEEDLE" + std::string(344, 'b');
    const Case cases[] = {
        {"first chunk", testserver::Reply("xx needle xx"), "needle", true},
        {"third chunk", Chunks({"one ", "two ", "the Needle", "four"}), "needle", true},
        {"across two chunks", Chunks({"...nee", "dle..."}), "needle", true},
        {"across the 255-byte cut", testserver::Reply(page600), "needle", true},
        {"mixed case in the reply", testserver::Reply("<b>NeEdLe</b>"), "needle", true},
        {"upper-case search", testserver::Reply("a needle"), "NEEDLE", true},
        {"accented capital is not its small letter", testserver::Reply("caf\xc3\xa9"),
         "CAF\xc3\x89", false},
        {"accented text on a Latin-1 page", testserver::Reply("<p>M\xfcnchen</p>"),
         "M\xc3\xbcnchen", true},
        {"accented text on a UTF-8 page", testserver::Reply("<p>M\xc3\xbcnchen</p>"),
         "M\xc3\xbcnchen", true},
        {"accented text on a Latin-1 page in capitals", Chunks({"<p>M\xfc", "NCHEN</p>"}),
         "m\xc3\xbcnchen", true},
        {"a euro sign on a Windows-1252 page", testserver::Reply("caf\xe9 5\x80"),
         "caf\xc3\xa9 5\xe2\x82\xac", true},
        {"curly quotes on a Windows-1252 page", Chunks({"say \x93quot", "ed\x94 now"}),
         "\xe2\x80\x9cquoted\xe2\x80\x9d", true},
        {"an accent's byte that begins a UTF-8 character", Chunks({"<p>\xe9", "\x96\x8b</p>"}),
         "\xc3\xa9", false},
        {"an accent's byte at the reply's end", Chunks({"un caf\xe9"}), "caf\xc3\xa9", true},
        {"an accent's byte, then a pause, then a space", Chunks({"un caf\xe9", " noir"}, 300ms),
         "caf\xc3\xa9", true},
        {"a decomposed accent on a UTF-8 page", testserver::Reply("un caf\xc3\xa9 noir"),
         "cafe\xcc\x81", true},
        {"a decomposed accent on a Windows-1252 page", testserver::Reply("un caf\xe9 noir"),
         "CAFe\xcc\x81", true},
        {"absent", Chunks({"hay", "stack"}), "needle", false},
        {"empty search text", testserver::Reply("anything at all"), "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server("127.0.0.3", c.script);
        d->SearchText->setText(c.search);
        EXPECT_EQ(CheckUrl("127.0.0.3/"), c.found);
        EXPECT_EQ(UrlRec->Found, c.found);
        EXPECT_EQ(UrlRec->SessionState(), kSessionFinished);
        EXPECT_EQ(d->Sockets1->SocketHandle, -1);
        EXPECT_EQ(d->Clue->Caption(), "");
        EXPECT_EQ(d->Clue2->Caption(), "");
    }
}

TEST_F(CheckUrlTest, AServerThatClosesAtOnceGivesNotFound) {
    ScriptedServer server("127.0.0.3", testserver::CloseOnAccept());
    // The close may meet the request on its way and come back as a reset: then the error
    // is reported and asked about like any other.
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::Yes);
    EXPECT_FALSE(CheckUrl("127.0.0.3/"));
    EXPECT_TRUE(answerer.Pending() == 2u || answerer.Pending() == 0u);
    for (const SeenBox& box : answerer.Seen()) {
        if (box.caption == "Error") {
            EXPECT_EQ(box.text, "Winsock Error: 10054\r\nConnection reset by peer");
        }
    }
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
}

TEST_F(CheckUrlTest, FindingTheTextEndsTheSessionBeforeTheRestIsRead) {
    Script script = Chunks({"here is the needle"});
    script.chunks.push_back(Chunk{Millis(3000), "more that is never waited for"});
    ScriptedServer server("127.0.0.4", script);
    EXPECT_TRUE(CheckUrl("127.0.0.4/"));
    EXPECT_TRUE(server.WaitClosedByClient(1));
    EXPECT_EQ(server.Served(), 0u) << "the check did not wait for the rest";
}

TEST_F(CheckUrlTest, TheClueWordsFollowTheSession) {
    ScriptedServer server("127.0.0.5", Chunks({"hay", "stack"}));
    RecordClues();
    EXPECT_FALSE(CheckUrl("127.0.0.5/p"));
    const std::vector<std::string> expected = {
        "OFF connected", "Connecting",      "Socketed", "Requesting",
        "Request sent",  "Data incoming ",  "Got it",   "Data incoming ",
        "Got it",        "Closing session", ""};
    EXPECT_EQ(clues, expected);
}

// Whether this process has a network namespace of its own: one with only loopback.
bool PrivateNetwork() {
    std::ifstream dev("/proc/self/net/dev");
    std::string line;
    std::vector<std::string> names;
    for (int header = 0; header < 2 && std::getline(dev, line); ++header) {
    }
    while (std::getline(dev, line)) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
            const std::size_t first = line.find_first_not_of(' ');
            names.push_back(line.substr(first, colon - first));
        }
    }
    return names == std::vector<std::string>{"lo"};
}

// Sets the namespace's default TCP receive buffer for the sockets made while it lives.
class ReceiveBuffer {
  public:
    explicit ReceiveBuffer(int bytes) {
        std::ifstream in(kPath);
        int low = 0, preset = 0, high = 0;
        if (!PrivateNetwork() || !(in >> low >> preset >> high)) {
            return;
        }
        saved_ = std::to_string(low) + " " + std::to_string(preset) + " " + std::to_string(high);
        set_ = Write(std::to_string(low) + " " + std::to_string(bytes) + " " +
                     std::to_string(std::max(high, bytes)));
    }
    ~ReceiveBuffer() {
        if (set_) {
            Write(saved_);
        }
    }
    bool Set() const { return set_; }

  private:
    static constexpr const char* kPath = "/proc/sys/net/ipv4/tcp_rmem";
    static bool Write(const std::string& value) {
        std::ofstream out(kPath);
        out << value << "\n";
        out.close();
        return !out.fail();
    }
    std::string saved_;
    bool set_ = false;
};

// A reply of many read-ahead blocks reaches the handlers in bursts, each posting the next.
// When the whole reply is in the kernel before the check first looks (a fast server, a busy
// window, a large receive buffer), every burst but the first is a posted message, and the
// burst that ends the session (a find in the last bytes, or the close) must end the check
// with it under either dispatcher, not when some timer next wakes the loop.
TEST_F(CheckUrlTest, AReplyOfManyBurstsEndsTheCheckWithTheBurstThatEndsItsSession) {
    const ReceiveBuffer buffer(1 << 20);
    if (!buffer.Set()) {
        GTEST_SKIP() << "the TCP receive buffer cannot be set: no network namespace of its own";
    }
    std::string page;
    while (page.size() < 300 * 1024) {
        page += "a line of hay, and more hay, ";
    }
    struct Case {
        const char* name;
        std::string reply;
        bool found;
    };
    const Case cases[] = {
        {"the text in the last bytes", page + "needle", true},
        {"no text: the close ends it", page, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server("127.0.0.6", testserver::Reply(c.reply));
        // The window is busy until the server has sent the whole reply and its end.
        bool served = false;
        const QMetaObject::Connection hold =
            QObject::connect(d->Clue, &TPanel::captionWritten, [&]() {
                if (d->Clue->Caption() == "Request sent") {
                    served = server.WaitServed(1);
                }
            });
        // Only this watchdog's timer would wake a wait that slept on after its session (it
        // comes long before the session's own time-out).
        bool late = false;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&late]() { late = true; });
        watchdog.start(10s);
        EXPECT_EQ(CheckUrl("127.0.0.6/"), c.found);
        QObject::disconnect(hold);
        EXPECT_TRUE(served);
        EXPECT_FALSE(late) << "the check slept on after its session had ended";
        EXPECT_EQ(UrlRec->SessionState(), kSessionFinished);
    }
}

struct FailureCase {
    const char* name;
    std::string line;
    std::string boxText;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class CheckFailureTest : public CheckUrlTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CheckFailureTest, EachAnswerToTheQuestionDoesWhatItSays) {
    const FailureCase& c = GetParam();
    ScriptedServer reset("127.0.0.6", Chunks({"partial "}, 30ms, Script::End::Reset));
    struct Answer {
        const char* name;
        std::function<void(ModalAnswerer&)> answer;
        bool quiet, stop;
    };
    const Answer answers[] = {
        {"Yes", [](ModalAnswerer& a) { a.Press(QMessageBox::Yes); }, false, false},
        {"No", [](ModalAnswerer& a) { a.Press(QMessageBox::No); }, true, false},
        {"Cancel", [](ModalAnswerer& a) { a.Press(QMessageBox::Cancel); }, false, true},
        {"Esc", [](ModalAnswerer& a) { a.Escape(); }, false, true},
        {"close box", [](ModalAnswerer& a) { a.CloseBox(); }, false, true},
    };
    for (const Answer& answer : answers) {
        SCOPED_TRACE(answer.name);
        UrlRec->QuietErrors = false;
        UrlRec->ClearStop();
        ModalAnswerer answerer;
        answerer.Press(QMessageBox::Ok);
        answer.answer(answerer);
        EXPECT_FALSE(CheckUrl(c.line));
        ASSERT_EQ(answerer.Seen().size(), 2u);
        const SeenBox& box = answerer.Seen()[0];
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.text.toStdString(), c.boxText);
        EXPECT_EQ(box.icon, QMessageBox::Warning);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        const SeenBox& question = answerer.Seen()[1];
        EXPECT_EQ(question.caption, "Warning");
        EXPECT_EQ(question.text,
                  "There is a problem connecting to that server. Continue reporting errors?");
        EXPECT_EQ(question.icon, QMessageBox::Warning);
        EXPECT_EQ(question.buttons.size(), 3);
        for (const char* b : {"Yes", "No", "Cancel"}) {
            EXPECT_TRUE(question.buttons.contains(b)) << b;
        }
        EXPECT_EQ(question.defaultButton, "Yes");
        EXPECT_EQ(UrlRec->QuietErrors, answer.quiet);
        EXPECT_EQ(UrlRec->StopRequested(), answer.stop);
        EXPECT_EQ(d->Sockets1->SocketHandle, -1);
        if (answer.stop) {
            EXPECT_EQ(d->Clue2->Caption(), "");
        }
    }
    // Silenced: the next failure shows nothing and asks nothing.
    UrlRec->QuietErrors = true;
    UrlRec->ClearStop();
    ModalAnswerer none;
    EXPECT_FALSE(CheckUrl(c.line));
    QTest::qWait(50);
    EXPECT_TRUE(none.Seen().empty());
    EXPECT_EQ(UrlRec->SessionState(), kSessionFinished);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CheckFailureTest,
    ::testing::Values(
        FailureCase{"refused", "127.0.0.9/", "Winsock Error: 10061\r\nConnection refused"},
        FailureCase{"reset", "127.0.0.6/", "Winsock Error: 10054\r\nConnection reset by peer"},
        FailureCase{"unresolvable", "no-such-host.invalid/",
                    "Winsock Error: 666\r\nCannot convert host address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CheckUrlTest, AnUnresolvableHostOpensNoSocketAndKeepsItsClues) {
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::Yes);
    EXPECT_FALSE(CheckUrl("no-such-host.invalid/page"));
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    EXPECT_EQ(d->Clue->Caption(), "Connecting");
    EXPECT_EQ(d->Clue2->Caption(), "no-such-host.invalid");
}

TEST_F(CheckUrlTest, AnEmptyHostIsRefusedAtOnceWithoutTheQuestion) {
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok);
    EXPECT_FALSE(CheckUrl("http:///just/a/path"));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].text, "No IP Address Specified");
    EXPECT_EQ(answerer.Seen()[0].caption, "WINSOCK ERROR");
    EXPECT_EQ(answerer.Seen()[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(answerer.Seen()[0].buttons.size(), 2);
    EXPECT_EQ(UrlRec->Host, "");
    EXPECT_EQ(UrlRec->Path, "/just/a/path");
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(CheckUrlTest, ASilentServerTimesOutWithTheQuestionButNoBoxAndTheWaitSleeps) {
    ScriptedServer server("127.0.0.7", testserver::Silent());
    d->Sockets1->Timeout = 2;
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::No);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    EXPECT_FALSE(CheckUrl("127.0.0.7/"));
    const double cpu = CpuSeconds() - cpuStart;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(answerer.Seen().size(), 1u) << "the question, and no error box";
    EXPECT_EQ(answerer.Seen()[0].caption, "Warning");
    EXPECT_TRUE(UrlRec->QuietErrors);
    EXPECT_GE(wall, 1.9);
    // A waiting check sleeps between messages: it must not keep a core busy.
    EXPECT_LT(cpu, wall * 0.2) << "cpu " << cpu << " s over " << wall << " s";
    EXPECT_TRUE(server.WaitClosedByClient(1));
}

TEST_F(CheckUrlTest, StopDuringTheWaitEndsTheCheckAndClosesTheSocketOnce) {
    ScriptedServer server("127.0.0.8", testserver::Silent());
    d->LookBusy(d.window());
    ModalAnswerer answerer;
    QTimer::singleShot(300, d->Stop, [this]() { d->Stop->click(); });
    EXPECT_FALSE(CheckUrl("127.0.0.8/"));
    EXPECT_TRUE(UrlRec->StopRequested());
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    EXPECT_TRUE(server.WaitClosedByClient(1));
    EXPECT_EQ(server.Accepted(), 1u);
    QTest::qWait(50);
    EXPECT_TRUE(answerer.Seen().empty()) << "a stop reports no socket error";
    EXPECT_FALSE(d->Stop->isVisible());
}

TEST_F(CheckUrlTest, AStopPressedWhileTheHostNameIsLookedUpEndsTheCheckAtOnce) {
    if (gethostbyname("localhost") == nullptr) {
        GTEST_SKIP() << "this machine cannot resolve localhost";
    }
    ScriptedServer server("127.0.0.1", testserver::Silent());
    d->LookBusy(d.window());
    // The look-up keeps messages flowing, so the click comes in while it runs.
    QTimer::singleShot(0, d->Stop, [this]() { d->Stop->click(); });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CheckUrl("localhost/"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "the check waited for the silent server";
    EXPECT_TRUE(UrlRec->StopRequested());
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
}

const char* const kQuestion =
    "There is a problem connecting to that server. Continue reporting errors?";

// The error box is left open well past the time-out and answered late: the session has
// spoken, so its guard adds nothing, and the question comes once, after the box.
TEST_F(CheckUrlTest, AnErrorBoxLeftOpenPastTheTimeOutGivesOneQuestion) {
    d->Sockets1->Timeout = 1;
    ModalAnswerer answerer;
    int openWhenAsked = -1;
    answerer.Act([](QWidget* box) {
        // Marked as answered, so that the answerer leaves it open until then.
        box->setProperty("tvAnswered", true);
        QTimer::singleShot(3500, box, [box]() { AnswerMessageBox(box, QMessageBox::Yes); });
    });
    answerer.Act([&openWhenAsked](QWidget* w) {
        openWhenAsked = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            openWhenAsked += qobject_cast<QMessageBox*>(top) != nullptr && top->isVisible();
        }
        AnswerMessageBox(w, QMessageBox::Yes);
    });
    // A further question would find this answer and show up in the record.
    answerer.Press(QMessageBox::Yes);
    EXPECT_FALSE(CheckUrl("127.0.0.9/"));
    QTest::qWait(1500);  // past one more time-out after the answer
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].text, "Winsock Error: 10061\r\nConnection refused");
    EXPECT_EQ(answerer.Seen()[1].text, kQuestion);
    EXPECT_EQ(openWhenAsked, 1) << "the question came while the error box was still open";
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
}

// The connection is made only after the time-out has been reported, while its question
// is still on the screen (the server's accept queue is full for 1.5 s, so the kernel
// sends the connect again): the session has ended and must stay ended. The late connect
// sends no request and its socket is closed, and once the question is answered the check
// ends, instead of waiting on with nothing left to end its wait.
TEST_F(CheckUrlTest, AConnectThatCompletesAfterTheTimeOutDoesNotBringTheSessionBack) {
    Script late = testserver::Silent();
    late.queueFullFor = 1500ms;
    ScriptedServer server("127.0.0.12", late);
    d->Sockets1->Timeout = 1;
    // What the late connection did, as the server saw it: closed at once, or a request.
    const auto requestSent = [&server]() {
        return server.Accepted() == 1 && !server.Requests().at(0).empty();
    };
    const auto lateConnectHandled = [&server, requestSent]() {
        return requestSent() || (server.Accepted() == 1 && server.ClosedByClient() == 1);
    };
    // The question is answered once the late connection has been handled; the test's
    // bounds (10 s for the connect, 5 s for the check after the answer) only keep a
    // failing run from hanging.
    bool answered = false;
    bool handledWhileAsked = false;
    bool stoppedByTest = false;
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&]() {
        stoppedByTest = true;
        UrlRec->RequestStop();
    });
    ModalAnswerer answerer;
    answerer.Act([&](QWidget* box) {
        box->setProperty("tvAnswered", true);
        giveUp.start(10s);
        WhenReady(
            box, [&]() { return lateConnectHandled() || !giveUp.isActive(); },
            [&, box]() {
                handledWhileAsked = lateConnectHandled();
                answered = true;
                bound.start(5s);
                AnswerMessageBox(box, QMessageBox::Yes);
            });
    });
    // A further question would find this answer and show up in the record.
    answerer.Press(QMessageBox::Yes);
    // An ended session that sent its request would wait on: it is stopped at once.
    WhenReady(
        d.window(), [&]() { return answered && requestSent(); },
        [&]() {
            stoppedByTest = true;
            UrlRec->RequestStop();
        });
    EXPECT_FALSE(CheckUrl("127.0.0.12/"));
    ASSERT_TRUE(answered) << "the question was not asked";
    EXPECT_TRUE(handledWhileAsked) << "the connect did not complete while the question was open";
    EXPECT_FALSE(stoppedByTest) << "the check went on waiting after the question";
    ASSERT_EQ(answerer.Seen().size(), 1u) << "the question, and no error box";
    EXPECT_EQ(answerer.Seen()[0].caption, "Warning");
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    ASSERT_TRUE(server.WaitClosedByClient(1));
    EXPECT_EQ(server.Requests().at(0), "") << "the ended session sent its request";
}

// A server that keeps sending and never closes, as a radio stream does: the check in a
// scan ends after ten time-outs from the connect as a time-out does (the question, no
// error box, a cross), and the next line is checked.
TEST_F(CheckUrlTest, AReplyWithoutEndEndsTheCheckAfterTenTimeOuts) {
    Script stream;
    stream.start = Script::Start::AtOnce;
    for (int i = 0; i < 4000; ++i) {  // 20 s at least, past the bound
        stream.chunks.push_back(Chunk{5ms, std::string(64, 'm')});
    }
    stream.end = Script::End::StaySilent;
    ScriptedServer endless("127.0.0.10", stream);
    ScriptedServer next("127.0.0.11", testserver::Reply("a needle"));
    TempDir dir;
    d.Open(dir.Write("stream.url", "127.0.0.10/radio\r\n127.0.0.11/\r\n"));
    d.Type("needle");
    d->Sockets1->Timeout = 1;
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Yes);
    const auto start = std::chrono::steady_clock::now();
    d.Scan();
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(answerer.Seen().size(), 1u) << "the question, and no error box";
    EXPECT_EQ(answerer.Seen()[0].text, kQuestion);
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", "tick"}));
    EXPECT_GE(wall, 9.5);
    EXPECT_LT(wall, 15.0) << "the check waited for the stream";
    EXPECT_TRUE(endless.WaitClosedByClient(1));
    EXPECT_EQ(endless.Served(), 0u) << "the stream was cut, not played to its end";
}

}  // namespace
