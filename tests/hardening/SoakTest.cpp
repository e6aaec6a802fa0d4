// A long scan through the real window: 5,000 URL lines over several loopback addresses
// whose servers find, do not find, reset, close at once or refuse. The first error is
// answered No, so the rest of the scan runs without a box. At the end every line is in the
// result list in order with its right picture, no descriptor is left open, and memory has
// grown by no more than the result lines themselves take.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <chrono>
#include <iostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ProcessState.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/ListBox.h"
#include "results/WorkGuard.h"
#include "support/WindowDriver.h"

extern char** environ;

namespace {

using hardening::HeapInUse;
using hardening::LeftOpen;
using hardening::OpenDescriptors;
using hardening::ResidentKiB;

// The servers run in a process of their own (hardening_soak_servers), so that what they
// keep of 5,000 connections is not counted against the window.
class SoakServers {
  public:
    explicit SoakServers(const std::vector<std::string>& servers) {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> args = {TARVOLIN_SOAK_SERVERS};
        args.insert(args.end(), servers.begin(), servers.end());
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        input_ = in[1];
        output_ = out[0];
        // Bounded: "ready" within 10 s, or the servers count as not started.
        std::string said;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pid_ > 0 && said.find("ready\n") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            ::pollfd p{output_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buffer[64];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            said.append(buffer, static_cast<std::size_t>(n));
        }
        ready_ = said.find("ready\n") != std::string::npos;
    }

    ~SoakServers() {
        if (input_ >= 0) {
            ::close(input_);  // the end of its input ends it
        }
        if (output_ >= 0) {
            ::close(output_);
        }
        if (pid_ <= 0) {
            return;
        }
        int status = 0;
        for (int i = 0; i < 100; ++i) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }

    SoakServers(const SoakServers&) = delete;
    SoakServers& operator=(const SoakServers&) = delete;

    bool Ready() const { return ready_; }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool ready_ = false;
};

struct Behaviour {
    const char* address;
    bool found;
};

// found, not found, reset mid-reply, closed at once, refused (nobody listens there).
const Behaviour kBehaviours[] = {
    {"127.0.0.2", true},  {"127.0.0.3", false}, {"127.0.0.4", false},
    {"127.0.0.5", false}, {"127.0.0.9", false},
};

constexpr int kLines = 5000;
constexpr int kEarly = 1000;

TEST(SoakTest, FiveThousandMixedUrlsEndWithEveryLineInOrderAndNothingHeldBack) {
    WindowDriver d;
    TempDir dir;
    SoakServers servers(
        {"127.0.0.2=found", "127.0.0.3=notfound", "127.0.0.4=reset", "127.0.0.5=close"});
    ASSERT_TRUE(servers.Ready()) << "the servers did not start";
    // No single check may hang the soak: a server silent for 5 s ends its check.
    d->Sockets1->Timeout = 5;

    std::mt19937 random(5000);
    std::vector<std::string> lines;
    std::vector<std::string> marks;
    std::string list;
    for (int i = 0; i < kLines; ++i) {
        // The first line is refused, so that the first error, and its question, come first.
        const Behaviour& b = kBehaviours[i == 0 ? 4 : random() % 5];
        std::string line = std::string(b.address) + "/item" + std::to_string(i);
        if (i % 3 == 0) {
            line += ", line " + std::to_string(i) + " of the soak";
        }
        lines.push_back(line);
        marks.push_back(b.found ? "tick" : "cross");
        list += line + "\r\n";
    }
    d.Open(dir.Write("soak.url", list));
    d.Type("needle");

    const std::map<int, std::string> before = OpenDescriptors();
    std::size_t rssEarly = 0;
    std::size_t heapEarly = 0;
    QObject::connect(d->ListBox1->model(), &QAbstractItemModel::rowsInserted, d.window(), [&]() {
        // The list shows new lines in batches, so the count may step past the mark.
        if (d->ListBox1->Count() >= kEarly && rssEarly == 0) {
            rssEarly = ResidentKiB();
            heapEarly = HeapInUse();
        }
    });
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::No);
    const auto start = std::chrono::steady_clock::now();
    d.Scan();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::size_t rssLate = ResidentKiB();
    const std::size_t heapLate = HeapInUse();

    EXPECT_EQ(d.Results(), lines);
    EXPECT_EQ(d.Marks(), marks);
    ASSERT_EQ(answerer.Seen().size(), 2u) << "one error and its question, then nothing";
    EXPECT_EQ(answerer.Seen()[0].text, "Winsock Error: 10061\r\nConnection refused");
    EXPECT_EQ(answerer.Seen()[1].caption, "Warning");
    EXPECT_TRUE(UrlRec->QuietErrors);
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    EXPECT_FALSE(WorkGuard::UnderWay());
    EXPECT_EQ(LeftOpen(before, OpenDescriptors()), "") << "descriptors left open";

    // What the result lines themselves take: the heap they give back when cleared.
    d->ListBox1->Clear();
    const std::size_t heapCleared = HeapInUse();
    const std::size_t perLine = heapLate > heapCleared ? (heapLate - heapCleared) / kLines : 0;
    const std::size_t linesAdded = kLines - kEarly;
    std::cout << "soak: " << kLines << " URLs in " << seconds << " s (" << seconds * 1e6 / kLines
              << " us each)\n"
              << "soak: VmRSS " << rssEarly << " KiB after " << kEarly << " lines, " << rssLate
              << " KiB after " << kLines << "\n"
              << "soak: heap in use " << heapEarly << " B after " << kEarly << ", " << heapLate
              << " B after " << kLines << ", " << heapCleared
              << " B with the results cleared; a result line takes " << perLine << " B\n";
    RecordProperty("seconds", std::to_string(seconds));
    RecordProperty("rss_early_kib", std::to_string(rssEarly));
    RecordProperty("rss_late_kib", std::to_string(rssLate));
    if (hardening::kAddressSanitizer) {
        // Its allocator holds freed blocks back in quarantine: memory grows with every
        // allocation made, freed or not. Leaks are LeakSanitizer's to find in this build.
        std::cout << "soak: memory bounds not checked under AddressSanitizer\n";
        return;
    }
    ASSERT_GT(rssEarly, 0u);
    ASSERT_GT(heapEarly, 0u);
    // A result line is its text and its list entry, some hundred bytes; the bounds allow
    // the lines added and little else, far less than one buffer or socket notifier kept
    // per URL would take (4,000 x 64 KiB is 250 MiB; 4,000 x 200 B is 800 KB).
    EXPECT_GT(perLine, 0u);
    EXPECT_LT(perLine, 2048u) << "a result line should not take this much";
    const std::size_t heapAllowed = linesAdded * perLine + (512u << 10);
    EXPECT_LE(heapLate - std::min(heapLate, heapEarly), heapAllowed)
        << "the heap grew beyond the result lines";
    const std::size_t rssAllowedKiB = (linesAdded * perLine >> 10) + 4096;
    EXPECT_LE(rssLate - std::min(rssLate, rssEarly), rssAllowedKiB)
        << "resident memory grew beyond the result lines";
}

}  // namespace
