// A scan of the whole URL list through the real window, against servers on loopback.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "platform/winsock/SystemWinSock.h"
#include "platform/winsock/WinSockErrors.h"
#include "results/WorkGuard.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using testserver::ScriptedServer;

class ScanTest : public ::testing::Test {
  protected:
    // A list whose lines all point at the found server, one path per line.
    void OpenList(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) {
            bytes += l + "\r\n";
        }
        d.Open(dir.Write("list.url", bytes));
        d.Type("needle");
    }
    WindowDriver d;
    TempDir dir;
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer notFound{"127.0.0.3", testserver::Reply("only hay")};
};

std::vector<std::string> Lines(int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        lines.push_back("127.0.0.2/page" + std::to_string(i));
    }
    return lines;
}

TEST_F(ScanTest, LinesOfFewerThanTwoCharactersArePassedOver) {
    OpenList({"", "x", "127.0.0.2/", "127.0.0.3/"});
    d.Scan();
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.2/", "127.0.0.3/"}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "cross"}));
    EXPECT_EQ(found.Accepted() + notFound.Accepted(), 2u);
}

TEST_F(ScanTest, AFinishedScanLeavesTheIdleLookAndEmptyPanels) {
    OpenList({"127.0.0.2/", "127.0.0.3/"});
    d.Scan();
    EXPECT_TRUE(d->ListBox1->isVisible());
    EXPECT_TRUE(d->ListBox1->isEnabled());
    EXPECT_FALSE(d->Stop->isVisible());
    EXPECT_FALSE(d->SearchText->isEnabled());
    EXPECT_FALSE(d->findbutt->isEnabled());
    EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
    EXPECT_TRUE(d->SpeedTrue->isEnabled());
    EXPECT_TRUE(d->SpeedFalse->isEnabled());
    EXPECT_EQ(d->Clue->Caption(), "");
    EXPECT_EQ(d->Clue2->Caption(), "");
    EXPECT_FALSE(WorkGuard::UnderWay());
}

TEST_F(ScanTest, TheListShowsEveryResultLineWhenTheScanEnds) {
    OpenList(Lines(5));
    d.Scan();
    // Asked of the view, not of the stored lines: the rows it shows and can draw, with no
    // message handled since the scan returned.
    QAbstractItemModel* shown = d->ListBox1->model();
    ASSERT_EQ(shown->rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(shown->index(row, 0).data().toString().toStdString(),
                  "127.0.0.2/page" + std::to_string(row));
    }
}

TEST_F(ScanTest, AnEmptyListEndsAtOnce) {
    OpenList({});
    d.Scan();
    EXPECT_TRUE(d.Results().empty());
    EXPECT_TRUE(d->ListBox1->isVisible());
    EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
    EXPECT_EQ(d->Clue->Caption(), "");
}

TEST_F(ScanTest, EqualLinesAreEachCheckedAndListed) {
    OpenList({"127.0.0.3/same", "127.0.0.3/same"});
    d.Scan();
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.3/same", "127.0.0.3/same"}));
    EXPECT_EQ(notFound.Accepted(), 2u);
}

TEST_F(ScanTest, StopDuringTheThirdOfTenLinesPassesOverTheRest) {
    std::optional<ScriptedServer> slow;
    slow.emplace("127.0.0.4", testserver::Silent());
    ScriptedServer& silent = *slow;
    std::vector<std::string> lines = Lines(10);
    lines[2] = "127.0.0.4/slow";
    OpenList(lines);
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [this]() {
            EXPECT_EQ(d.Results().size(), 2u) << "each line shows as soon as its check ends";
            d->Stop->click();
        });
    d.Scan();
    EXPECT_EQ(d.Results(), (std::vector<std::string>{lines[0], lines[1], lines[2]}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "tick", "cross"}));
    EXPECT_EQ(found.Accepted(), 2u) << "no line after the stop was checked";
    EXPECT_TRUE(UrlRec->StopRequested());
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    EXPECT_EQ(d->Clue->Caption(), "");

    // A new scan starts again from the first line.
    d.Type("needle again");
    d.Type("needle");
    slow.emplace("127.0.0.4", testserver::Reply("needle"));
    d.Scan();
    EXPECT_EQ(d.Results(), lines);
    EXPECT_FALSE(d->Stop->isVisible());
}

TEST_F(ScanTest, TheFindButtonStartsNothingWhileAScanRuns) {
    ScriptedServer silent("127.0.0.4", testserver::Silent());
    OpenList({"127.0.0.4/", "127.0.0.2/"});
    std::vector<std::string> resultsDuring;
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() {
            // Open and typing stay possible while the scan waits, and typing enables the button.
            d->SearchText->setEnabled(true);
            d.Type("other");
            EXPECT_TRUE(d->findbutt->isEnabled());
            QTest::mouseClick(d->findbutt, Qt::LeftButton);
            resultsDuring = d.Results();
            EXPECT_EQ(silent.Accepted(), 1u) << "no second check started";
            d->Stop->click();
        });
    d.Scan();
    EXPECT_EQ(d.Results(), std::vector<std::string>{"127.0.0.4/"});
    EXPECT_TRUE(resultsDuring.empty());
}

TEST_F(ScanTest, AListReplacedDuringTheScanIsNotReadPastItsEnd) {
    testserver::Script late;
    late.chunks.push_back({400ms, "hay"});
    ScriptedServer silent("127.0.0.4", late);
    OpenList({"127.0.0.4/", "127.0.0.2/a", "127.0.0.2/b", "127.0.0.2/c"});
    const std::string shorter = dir.Write("short.url", "127.0.0.3/new\r\n");
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() {
            ModalAnswerer answerer;
            answerer.Act(ChooseFile(shorter).act);
            d->OpenItemClick(d->OpenItem);
        });
    d.Scan();
    // The second line of the new list does not exist: the scan ends there.
    EXPECT_EQ(d.Results(), std::vector<std::string>{"127.0.0.4/"});
    EXPECT_FALSE(d->Stop->isVisible());
    EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
    EXPECT_EQ(d->Clue->Caption(), "");
    EXPECT_EQ(d->Clue2->Caption(), "");
}

TEST_F(ScanTest, CancelToTheQuestionStopsTheScanAfterTheCurrentLine) {
    OpenList({"127.0.0.9/refused", "127.0.0.2/", "127.0.0.2/"});
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::Cancel);
    d.Scan();
    EXPECT_EQ(d.Results(), std::vector<std::string>{"127.0.0.9/refused"});
    EXPECT_EQ(d.Marks(), std::vector<std::string>{"cross"});
    EXPECT_EQ(found.Accepted(), 0u);
}

TEST_F(ScanTest, NoToTheQuestionSilencesErrorsForTheRestOfTheScanOnly) {
    OpenList({"127.0.0.9/a", "127.0.0.9/b", "127.0.0.2/"});
    {
        ModalAnswerer answerer;
        answerer.Press(QMessageBox::Ok).Press(QMessageBox::No);
        d.Scan();
        EXPECT_EQ(answerer.Seen().size(), 2u) << "the second refusal shows nothing";
        EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", "cross", "tick"}));
    }
    d.Type("x");
    d.Type("needle");
    ModalAnswerer again;
    again.Press(QMessageBox::Ok).Press(QMessageBox::No);
    d.Scan();
    EXPECT_EQ(again.Seen().size(), 2u) << "a new scan reports errors again";
}

// The host-name look-up of a name server that takes the query and never answers: the
// name "silent.example" is held until the test lets it go (or 3 s have passed) and then
// answered as that server's own time-out answers, "try again"; every other name is found
// at once on 127.0.0.2.
class SilentNameServer {
  public:
    SilentNameServer() : state_(std::make_shared<State>()) {
        std::shared_ptr<State> state = state_;
        winsock::SystemWinSock::Instance().SetResolver([state](const std::string& name) {
            winsock::posix::HostAnswer answer;
            if (name == "silent.example") {
                std::unique_lock<std::mutex> lock(state->mutex);
                ++state->held;
                state->changed.wait_for(lock, 3s, [&state]() { return state->released; });
                ++state->answered;
                answer.error = winsock::WSATRY_AGAIN;
                return answer;
            }
            answer.name = name;
            answer.addresses = {0x0200007Fu};  // 127.0.0.2 in network byte order
            return answer;
        });
    }
    ~SilentNameServer() {
        Release();
        winsock::SystemWinSock::Instance().SetResolver(nullptr);
    }
    // Look-ups of the silent name begun so far.
    int Held() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->held;
    }
    // Look-ups of the silent name that have been answered.
    int Answered() const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->answered;
    }
    void Release() {
        {
            const std::lock_guard<std::mutex> lock(state_->mutex);
            state_->released = true;
        }
        state_->changed.notify_all();
    }

  private:
    // Shared with the look-up threads, which may outlive the test's own objects.
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int held = 0;
        int answered = 0;
        bool released = false;
    };
    std::shared_ptr<State> state_;
};

struct StopKey {
    const char* name;
    std::function<void(WindowDriver&)> press;
};

// A name system that knows names by their ASCII form only, as the real one does: the
// internationalised names of the list are found there, and shown as the user wrote them.
TEST_F(ScanTest, InternationalNamesAreFoundByTheirAsciiFormAndShownAsWritten) {
    winsock::SystemWinSock::Instance().SetResolver([](const std::string& name) {
        winsock::posix::HostAnswer answer;
        if (name == "xn--caf-dma.test" || name == "xn--bcher-kva.example") {
            answer.name = name;
            answer.addresses = {0x0200007Fu};  // 127.0.0.2 in network byte order
        } else {
            answer.error = winsock::WSAHOST_NOT_FOUND;
        }
        return answer;
    });
    const std::vector<std::string> lines = {"caf\xc3\xa9.test/",
                                            "http://b\xc3\xbc"
                                            "cher.example/, a title",
                                            "caf\xe9.test/latin-1"};
    OpenList(lines);
    // A name that is not found shows its error and the question: none may come.
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::No);
    d.Scan();
    winsock::SystemWinSock::Instance().SetResolver(nullptr);
    EXPECT_EQ(d.Results(), lines);
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "tick", "tick"}));
    EXPECT_TRUE(answerer.Seen().empty()) << answerer.Seen().at(0).text.toStdString();
}

// A name system whose answers the test changes: "moving.example" is on the found server
// until it moves to the one without the text; "late.example" is not found until the test
// says it is. It counts how often each name was asked for.
class ChangingNameServer {
  public:
    ChangingNameServer() {
        winsock::SystemWinSock::Instance().SetResolver([this](const std::string& name) {
            const std::lock_guard<std::mutex> lock(mutex_);
            ++asked_[name];
            winsock::posix::HostAnswer answer;
            if (name == "moving.example" || (name == "late.example" && lateFound_)) {
                answer.name = name;
                // 127.0.0.2 or 127.0.0.3 in network byte order
                answer.addresses = {moved_ ? 0x0300007Fu : 0x0200007Fu};
            } else {
                answer.error = winsock::WSAHOST_NOT_FOUND;
            }
            return answer;
        });
    }
    ~ChangingNameServer() { winsock::SystemWinSock::Instance().SetResolver(nullptr); }
    void Move() {
        const std::lock_guard<std::mutex> lock(mutex_);
        moved_ = true;
    }
    void FindLate() {
        const std::lock_guard<std::mutex> lock(mutex_);
        lateFound_ = true;
    }
    int Asked(const std::string& name) {
        const std::lock_guard<std::mutex> lock(mutex_);
        return asked_[name];
    }

  private:
    std::mutex mutex_;  // the look-ups run on a thread of their own
    std::map<std::string, int> asked_;
    bool moved_ = false;
    bool lateFound_ = false;
};

// A scan asks for each name once and gives the lines after it the same address; the next
// scan asks again, so a name that has moved since is checked where it is now.
TEST_F(ScanTest, EachNameIsLookedUpOncePerScanAndAgainInTheNext) {
    ChangingNameServer names;
    OpenList({"moving.example/a", "moving.example/b", "http://moving.example/c"});
    d.Scan();
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "tick", "tick"}));
    EXPECT_EQ(names.Asked("moving.example"), 1);
    EXPECT_EQ(found.Accepted(), 3u);

    names.Move();
    d.Scan();
    EXPECT_EQ(names.Asked("moving.example"), 2) << "the next scan kept the old answer";
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", "cross", "cross"}));
    EXPECT_EQ(notFound.Accepted(), 3u);
    EXPECT_EQ(found.Accepted(), 3u);
}

// A name that was not found is asked for again on its next line: only answers are kept.
TEST_F(ScanTest, ANameNotFoundIsAskedForAgainOnItsNextLine) {
    ChangingNameServer names;
    OpenList({"late.example/a", "late.example/b", "late.example/c"});
    ModalAnswerer answerer;
    // The first line's error box and question; after its Yes the name is found.
    answerer.Press(QMessageBox::Ok).Act([&names](QWidget* w) {
        names.FindLate();
        AnswerMessageBox(w, QMessageBox::Yes);
    });
    d.Scan();
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", "tick", "tick"}));
    EXPECT_EQ(names.Asked("late.example"), 2);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen().at(0).text, "Winsock Error: 666\r\nCannot convert host address");
}

class StopDuringALookUpTest : public ScanTest, public ::testing::WithParamInterface<StopKey> {};

// Stop (or Esc) while a host name is being looked up and the name server stays silent:
// the look-up is abandoned at once and its late answer dropped, so the line gets its
// cross at once, nothing is reported, nothing comes later, and the next scan runs.
TEST_P(StopDuringALookUpTest, EndsTheCheckAtOnceAndReportsNothing) {
    SilentNameServer names;
    OpenList({"silent.example/a", "silent.example/b", "127.0.0.2/"});
    // Esc goes to the active window, as a user's key does.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    // Whatever box comes is answered and recorded: none may.
    std::optional<ModalAnswerer> answerer;
    answerer.emplace().Press(QMessageBox::Ok).Press(QMessageBox::Yes).Press(QMessageBox::Ok);
    bool pressed = false;
    WhenReady(
        d.window(), [&names] { return names.Held() == 1; },
        [this, &pressed]() {
            pressed = true;
            GetParam().press(d);
        });
    d.Scan();
    ASSERT_TRUE(pressed) << "Stop was not pressed";
    // At once: the scan has ended while the name server still holds the look-up.
    EXPECT_EQ(names.Answered(), 0) << "the scan waited for the name server after Stop";
    EXPECT_TRUE(UrlRec->StopRequested()) << "the key did not stop the scan";
    EXPECT_EQ(d.Results(), std::vector<std::string>{"silent.example/a"});
    EXPECT_EQ(d.Marks(), std::vector<std::string>{"cross"});
    EXPECT_TRUE(answerer->Seen().empty()) << answerer->Seen().at(0).text.toStdString();
    EXPECT_FALSE(WorkGuard::UnderWay());
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    answerer.reset();

    // The next find starts a scan at once, its own look-ups included, while the
    // abandoned one still waits.
    OpenList({"quick.example/", "127.0.0.3/"});
    answerer.emplace().Press(QMessageBox::Ok).Press(QMessageBox::Yes);
    d.Scan();
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"quick.example/", "127.0.0.3/"}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "cross"}));
    EXPECT_EQ(found.Accepted(), 1u);

    // The abandoned look-up's answer, when it comes, changes nothing.
    names.Release();
    ASSERT_TRUE(WaitFor([&names] { return names.Answered() == 1; }));
    Application->ProcessMessages();
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"quick.example/", "127.0.0.3/"}));
    EXPECT_TRUE(answerer->Seen().empty()) << answerer->Seen().at(0).text.toStdString();
    EXPECT_EQ(names.Held(), 1) << "the stopped scan's other lines were passed over";
}

void PrintTo(const StopKey& key, std::ostream* out) {
    *out << key.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, StopDuringALookUpTest,
                         ::testing::Values(StopKey{"StopButton",
                                                   [](WindowDriver& d) { d->Stop->click(); }},
                                           StopKey{"Esc",
                                                   [](WindowDriver& d) {
                                                       QTest::keyClick(d.window(), Qt::Key_Escape);
                                                   }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanExit, ExitDuringAScanStopsItAndEndsWithCodeZero) {
    PrepareExitTest();
    EXPECT_EXIT(
        {
            ScriptedServer silent("127.0.0.4", testserver::Silent());
            auto* w = new TFhtmlscanner();
            w->FileBox->Assign({"127.0.0.4/", "127.0.0.4/", "127.0.0.4/"});
            w->SearchText->setText("needle");
            QTimer::singleShot(0, w, [w]() { w->findbuttClick(w->findbutt); });
            // Exit while the first check waits on the silent server.
            WhenReady(
                w, [&silent]() { return silent.Accepted() == 1; },
                [w]() { w->ExitItemClick(w->ExitItem); });
            const int code = Application->Run();
            std::exit(code == 0 && silent.Accepted() == 1 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
