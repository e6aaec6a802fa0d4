// Descriptors running out: the program runs with an open-files limit only a few above what
// it holds, and scans a list to its end. Every line gets its mark, every box shows, and
// no socket takes the descriptors kept below the limit for the toolkit (which needs some
// of its own to paint a box: without them it freezes or aborts). Each limit runs in a child process
// of its own (this test program again), so that a freeze or an abort there is a failure here, not a
// hung test.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QMessageBox>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ProcessState.h"
#include "support/DescriptorHoles.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

extern char** environ;

namespace {

using testserver::ScriptedServer;

constexpr const char* kSpareVariable = "TARVOLIN_TEST_SPARE_DESCRIPTORS";
constexpr const char* kShortagesVariable = "TARVOLIN_TEST_SHORTAGES";
constexpr int kReserve = 16;  // what the socket layer keeps for the toolkit
constexpr int kLines = 30;

std::string Line(int i) {
    switch (i % 3) {
        case 0:
            return "127.0.0.2/found";
        case 1:
            return "127.0.0.3/hay";
        default:
            return "127.0.0.9/refused";  // nothing listens there
    }
}

// The socket descriptors open now at or above `from`.
std::vector<int> SocketsFrom(int from) {
    std::vector<int> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        const int fd = std::stoi(entry.path().filename().string());
        if (!error && fd >= from && target.rfind("socket:", 0) == 0) {
            found.push_back(fd);
        }
    }
    return found;
}

// How many descriptor numbers below `limit` no descriptor holds: what the toolkit can
// still open.
int FreeBelow(int limit) {
    int held = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        held += std::stoi(entry.path().filename().string()) < limit;
    }
    // The listing's own descriptor is free again once it is done.
    return limit - (held - 1);
}

// How many descriptors are open on /dev/null: the reserve that the socket layer holds for
// the toolkit, beside whatever the process was started with there (DescriptorHoles'
// fillers are open on something else).
int OnDevNull() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        count += std::filesystem::read_symlink(entry.path(), error) == "/dev/null" && !error;
    }
    return count;
}

// One scan of the list with the soft limit `spare` descriptors above what the process
// holds now; the limit is put back afterwards.
void ScanUnderTheLimit(WindowDriver& d, int spare) {
    // The fillers stay open: they are what the program would hold anyway.
    DescriptorHoles holes;
    holes.Keep();
    const int top = holes.Top();
    // The sanitizers' own checks probe memory through a pipe: in that build they get the
    // two descriptors it takes on top, or their probe fails and they report a fault that
    // is none.
    const int limitAt = top + spare + (hardening::kAddressSanitizer ? 2 : 0);
    // The sockets that sat in the descriptors kept for the toolkit while a box was shown,
    // and the fewest descriptors the toolkit had free while a box of a shortage was up.
    std::vector<int> inReserve;
    int fewestFree = limitAt;
    ModalAnswerer answerer;
    for (int i = 0; i < 2 * kLines; ++i) {
        answerer.Act([&inReserve, &fewestFree, limitAt](QWidget* w) {
            const std::vector<int> found = SocketsFrom(limitAt - kReserve);
            inReserve.insert(inReserve.end(), found.begin(), found.end());
            if (auto* box = qobject_cast<QMessageBox*>(w);
                box != nullptr && box->text().contains("10024")) {
                fewestFree = std::min(fewestFree, FreeBelow(limitAt));
            }
            AnswerMessageBox(w, QMessageBox::Yes);
        });
    }

    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    limit.rlim_cur = static_cast<rlim_t>(limitAt);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    d.Scan();
    ::setrlimit(RLIMIT_NOFILE, &saved);

    const std::vector<std::string> marks = d.Marks();
    ASSERT_EQ(marks.size(), static_cast<std::size_t>(kLines)) << "every line gets its mark";
    for (int i = 0; i < kLines; ++i) {
        // A found page may have been refused a socket; nothing else is ever ticked.
        if (i % 3 != 0 || spare > kReserve) {
            EXPECT_EQ(marks[i], i % 3 == 0 ? "tick" : "cross") << Line(i);
        }
    }
    const std::vector<SeenBox>& seen = answerer.Seen();
    ASSERT_EQ(seen.size() % 2, 0u);
    int shortOfDescriptors = 0;
    for (std::size_t i = 0; i < seen.size(); i += 2) {
        const QString& text = seen[i].text;
        shortOfDescriptors += text == "Winsock Error: 10024\r\nToo many open files";
        EXPECT_TRUE(text == "Winsock Error: 10024\r\nToo many open files" ||
                    text == "Winsock Error: 10061\r\nConnection refused")
            << text.toStdString();
        EXPECT_EQ(seen[i + 1].caption, "Warning");
    }
    // Each refusal is a box; the refused address gives one whenever it got a socket.
    EXPECT_GE(seen.size(), 2u * (kLines / 3));
    if (spare > kReserve) {
        EXPECT_EQ(shortOfDescriptors, 0);
    } else {
        EXPECT_GE(shortOfDescriptors, 1);
    }
    EXPECT_TRUE(inReserve.empty())
        << "a box was shown while a socket held one of the toolkit's descriptors";
    if (spare <= kReserve) {
        // What the reserve is for: while a shortage is reported, its descriptors are free
        // for the toolkit beside the spare ones (it may have taken a few of them itself).
        EXPECT_GE(fewestFree, spare + kReserve / 2)
            << "a shortage's box was shown without the reserve";
    }
}

// The child: the scan under the tight limit, as many times as the parent says, with a
// scan under the usual limit between them, as when a limit lowered from outside is
// raised again and later lowered once more. It runs only when the parent starts it.
TEST(DescriptorLimitChild, ScansTheListToItsEnd) {
    const char* spareText = std::getenv(kSpareVariable);
    if (spareText == nullptr) {
        GTEST_SKIP() << "run by DescriptorLimitTest in a process of its own";
    }
    const int spare = std::atoi(spareText);
    const char* roundsText = std::getenv(kShortagesVariable);
    const int shortages = roundsText != nullptr ? std::atoi(roundsText) : 1;
    WindowDriver d;
    TempDir dir;
    std::string list;
    for (int i = 0; i < kLines; ++i) {
        list += Line(i) + "\r\n";
    }
    d.Open(dir.Write("list.url", list));
    d.Type("needle");
    const int reserveHeld = OnDevNull();
    for (int round = 0; round < shortages; ++round) {
        SCOPED_TRACE("shortage " + std::to_string(round + 1));
        if (round > 0) {
            ModalAnswerer answerer;
            for (int i = 0; i < 2 * kLines; ++i) {
                answerer.Act([](QWidget* w) { AnswerMessageBox(w, QMessageBox::Yes); });
            }
            d.Scan();
            ASSERT_EQ(d.Marks().size(), static_cast<std::size_t>(kLines));
        }
        // Asked before the limit is lowered: a shortage without the reserve would freeze
        // the box that reports it, where nothing could be asked any more.
        ASSERT_EQ(OnDevNull(), reserveHeld) << "the reserve is not held again";
        ScanUnderTheLimit(d, spare);
        if (::testing::Test::HasFatalFailure()) {
            return;
        }
    }
}

// Runs the child with `spare` descriptors above what it holds, `shortages` times; its
// exit status, or -1 when it had to be killed.
int RunChild(int spare, int shortages = 1) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {self, "--gtest_filter=DescriptorLimitChild.*"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    env.push_back(std::string(kSpareVariable) + "=" + std::to_string(spare));
    env.push_back(std::string(kShortagesVariable) + "=" + std::to_string(shortages));
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -2;
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return -1;
}

class DescriptorLimitTest : public ::testing::TestWithParam<int> {};
// Only the limits under which a socket is refused: the others have no shortage.
class DescriptorShortageTest : public ::testing::TestWithParam<int> {};

TEST_P(DescriptorLimitTest, EveryLineIsMarkedAndEveryBoxShows) {
    // The servers live here, so that their descriptors do not count against the child.
    ScriptedServer found("127.0.0.2", testserver::Reply("a needle in a page"));
    ScriptedServer hay("127.0.0.3", testserver::Reply("only hay"));
    const int status = RunChild(GetParam());
    EXPECT_NE(status, -1) << "the child froze";
    EXPECT_EQ(status, 0) << "the child failed or aborted (its output is above)";
}

// The reserve given back at the first shortage is taken again once descriptors are free,
// so a second shortage finds it too.
TEST_P(DescriptorShortageTest, ASecondShortageFindsTheReserveAgain) {
    ScriptedServer found("127.0.0.2", testserver::Reply("a needle in a page"));
    ScriptedServer hay("127.0.0.3", testserver::Reply("only hay"));
    const int status = RunChild(GetParam(), 2);
    EXPECT_NE(status, -1) << "the child froze";
    EXPECT_EQ(status, 0) << "the child failed or aborted (its output is above)";
}

std::string SpareName(const ::testing::TestParamInfo<int>& info) {
    return "spare_" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Spare, DescriptorLimitTest, ::testing::Values(0, 1, 2, 8, 40), SpareName);
INSTANTIATE_TEST_SUITE_P(Spare, DescriptorShortageTest, ::testing::Values(0, 1, 2, 8), SpareName);

}  // namespace
