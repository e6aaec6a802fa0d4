// URL lists chosen in the open dialog that are no regular file: a device that never ends,
// a FIFO with no writer, a FIFO whose writer stays, a socket. Each says "Cannot
// access that file" at once and keeps the list that was there; none holds the window.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QMessageBox>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "ProcessState.h"
#include "platform/ui/ListBox.h"
#include "support/WindowDriver.h"

namespace {

using hardening::LeftOpen;
using hardening::OpenDescriptors;

// Ends the process when the window stays frozen: a list that blocks would otherwise hold
// the test until the runner's time-out.
class Watchdog {
  public:
    explicit Watchdog(std::chrono::seconds limit)
        : thread_([this, limit]() {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!changed_.wait_for(lock, limit, [this]() { return done_; })) {
                  std::fprintf(stderr, "the window froze on a list that is no regular file\n");
                  std::_Exit(1);
              }
          }) {}
    ~Watchdog() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

struct NotAFile {
    const char* name;
    // Makes the thing in `dir` and returns its path; what it opens stays open in `held`
    // until the case ends.
    std::function<std::string(const TempDir& dir, std::vector<int>& held)> make;
};

void PrintTo(const NotAFile& f, std::ostream* out) {
    *out << f.name;
}

std::string Fifo(const TempDir& dir) {
    const std::string path = dir.Path("pipe.url");
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << std::strerror(errno);
    return path;
}

const NotAFile kNotFiles[] = {
    {"dev_zero", [](const TempDir&, std::vector<int>&) { return std::string("/dev/zero"); }},
    {"fifo_without_writer", [](const TempDir& dir, std::vector<int>&) { return Fifo(dir); }},
    {"fifo_held_open",
     [](const TempDir& dir, std::vector<int>& held) {
         const std::string path = Fifo(dir);
         // Reader and writer both, so that the open does not wait; it writes a line and
         // never closes while the case runs.
         const int writer = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
         EXPECT_GE(writer, 0);
         held.push_back(writer);
         EXPECT_EQ(::write(writer, "127.0.0.2/\n", 11), 11);
         return path;
     }},
    {"unix_socket",
     [](const TempDir& dir, std::vector<int>& held) {
         const std::string path = dir.Path("socket.url");
         const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         EXPECT_EQ(::listen(s, 1), 0);
         held.push_back(s);
         return path;
     }},
};

class NotAFileListTest : public ::testing::TestWithParam<NotAFile> {
  protected:
    WindowDriver d;
    TempDir dir;
};

TEST_P(NotAFileListTest, SaysCannotAccessAtOnceAndKeepsTheOldList) {
    d.Open(dir.Write("good.url", "kept.example/\r\nsecond.example/\r\n"));
    std::vector<int> held;
    const std::string path = GetParam().make(dir, held);
    const std::map<int, std::string> before = OpenDescriptors();
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
    {
        const Watchdog watchdog(std::chrono::seconds(20));
        d->OpenItemClick(d->OpenItem);
    }
    ASSERT_EQ(answerer.Seen().size(), 2u) << "the dialog, then the message";
    const SeenBox& box = answerer.Seen()[1];
    EXPECT_EQ(box.text, "Cannot access that file");
    EXPECT_EQ(box.caption, " ");
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_EQ(d.UrlList(), (std::vector<std::string>{"kept.example/", "second.example/"}));
    EXPECT_TRUE(d->FileBox->isVisible());
    EXPECT_EQ(LeftOpen(before, OpenDescriptors()), "") << "descriptors left open";
    for (const int fd : held) {
        ::close(fd);
    }
}

INSTANTIATE_TEST_SUITE_P(Lists, NotAFileListTest, ::testing::ValuesIn(kNotFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
