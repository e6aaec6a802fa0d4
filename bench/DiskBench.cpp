// How long the window goes without answering while Save and Download File write to a slow
// disk. The disk is a pipe whose reader takes 64 KiB at a time at a given pace, or first
// takes nothing for a while (a stall) and then everything: a write into it blocks as a
// write to a slow or stalled disk does. A timer of the window's asks every 10 ms; the
// longest gap between two of its answers, beyond its period, is the answer time. The
// yardstick is the time a plain blocking write of the same bytes into the same pipe takes.
//
//   scripts/netns build/bench/bench/bench_disk [--save-mib=2] [--download-mib=4]
//                 [--pace-ms=50] [--stall-ms=0] [--rounds=3]
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "app/Fwebscan.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "results/ResultFile.h"
#include "support/Dialogs.h"
#include "support/LoopbackServer.h"
#include "support/Measure.h"
#include "support/Options.h"
#include "support/TempFolder.h"

namespace {

using namespace bench;

const std::string kAddress = "127.0.0.1";
constexpr int kTickMs = 10;

bool failed = false;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAILED: %s\n", what.c_str());
    failed = true;
}

// The slow disk: a pipe and its reader on a thread of its own, which reads 64 KiB every
// `paceMs` after `stallMs` of nothing, until the writer closes.
class SlowPipe {
  public:
    SlowPipe(const std::string& path, int paceMs, int stallMs) : path_(path) {
        ::mkfifo(path_.c_str(), 0600);
        reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        thread_ = std::thread([this, paceMs, stallMs] { Read(paceMs, stallMs); });
    }
    ~SlowPipe() {
        stop_ = true;
        thread_.join();
        ::close(reader_);
        ::unlink(path_.c_str());
    }
    std::uint64_t Bytes() const { return bytes_; }
    // Waits, at most 60 s, until the writer has closed.
    bool WaitEnd() const {
        for (int i = 0; i < 6000 && !ended_; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return ended_;
    }

  private:
    void Read(int paceMs, int stallMs) {
        bool opened = false;  // a writer came: a read of 0 is then its close
        std::this_thread::sleep_for(std::chrono::milliseconds(stallMs));
        char block[65536];
        while (!stop_) {
            const ssize_t n = ::read(reader_, block, sizeof block);
            if (n > 0) {
                opened = true;
                bytes_ += static_cast<std::uint64_t>(n);
                if (stallMs == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
                }
            } else if (n == 0) {
                // No writer: it has closed, or has not come yet.
                if (opened) {
                    ended_ = true;
                    opened = false;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            } else {
                pollfd p{reader_, POLLIN, 0};
                ::poll(&p, 1, 10);
            }
        }
    }

    std::string path_;
    int reader_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> ended_{false};
    std::atomic<std::uint64_t> bytes_{0};
    std::thread thread_;
};

// The window's answer: the longest gap between two ticks of its timer, less the period.
// The first gap, from the dialog's OK to the first tick, holds the dialog's closing and
// the command's own start; it is kept apart from the gaps while the disk is written.
class AnswerWatch {
  public:
    AnswerWatch() {
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            const double now = WallSeconds();
            if (first_ < 0) {
                first_ = now - last_;
            } else {
                longest_ = std::max(longest_, now - last_);
            }
            last_ = now;
        });
    }
    void Start() {
        first_ = -1;
        longest_ = 0;
        last_ = WallSeconds();
        timer_.start(kTickMs);
    }
    // Ms beyond the period: the first gap, and the longest after it (the gap up to now
    // included).
    std::pair<double, double> StopMs() {
        const double now = WallSeconds();
        if (first_ < 0) {
            first_ = now - last_;
        } else {
            longest_ = std::max(longest_, now - last_);
        }
        timer_.stop();
        return {std::max(0.0, first_ * 1000 - kTickMs), std::max(0.0, longest_ * 1000 - kTickMs)};
    }

  private:
    QTimer timer_;
    double last_ = 0;
    double first_ = -1;
    double longest_ = 0;
};

struct Round {
    double startMs = 0;
    double answerMs = 0;
    double seconds = 0;
};

void Print(const char* name, const std::vector<Round>& rounds) {
    std::vector<double> worst;
    std::vector<double> starts;
    std::vector<double> seconds;
    for (const Round& r : rounds) {
        worst.push_back(std::max(r.startMs, r.answerMs));
        starts.push_back(r.startMs);
        seconds.push_back(r.seconds);
    }
    if (worst.empty()) {
        return;
    }
    std::printf(
        "  %-30s answers within %7.1f ms (%.1f-%.1f); the first answer %.1f ms after "
        "OK; took %.2f s\n",
        name, Median(worst), Min(worst), *std::max_element(worst.begin(), worst.end()),
        Median(starts), Median(seconds));
}

// A plain blocking write of `bytes` into a slow pipe like the window's.
double PlainWrite(const std::string& path, const std::string& bytes, int paceMs, int stallMs) {
    SlowPipe pipe(path, paceMs, stallMs);
    const double t0 = WallSeconds();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    std::size_t at = 0;
    while (fd >= 0 && at < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
        if (n <= 0) {
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    ::close(fd);
    pipe.WaitEnd();
    return WallSeconds() - t0;
}

// One command that writes the slow disk at `path` through the file dialog: the window's
// answer while it runs, timed from the dialog's answer, and the bytes the disk took.
Round TimeCommand(const std::string& path, int paceMs, int stallMs, AnswerWatch& watch,
                  std::uint64_t expected, const std::string& what,
                  const std::function<void()>& command) {
    SlowPipe pipe(path, paceMs, stallMs);
    double t0 = 0;
    AnswerFileDialog(path, [&]() {
        t0 = WallSeconds();
        watch.Start();
    });
    command();
    Round r;
    std::tie(r.startMs, r.answerMs) = watch.StopMs();
    r.seconds = WallSeconds() - t0;
    if (!pipe.WaitEnd()) {
        Fail(what + " never ended");
    }
    if (pipe.Bytes() != expected) {
        Fail(what + " wrote " + std::to_string(pipe.Bytes()) + " bytes");
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int saveMiB = Option(argc, argv, "save-mib", 2);
    const int downloadMiB = Option(argc, argv, "download-mib", 4);
    const int paceMs = Option(argc, argv, "pace-ms", 50);
    const int stallMs = Option(argc, argv, "stall-ms", 0);
    const int rounds = Option(argc, argv, "rounds", 3);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const std::uint64_t pageBytes = static_cast<std::uint64_t>(downloadMiB) << 20;
    ServerSetup setup;
    setup.pageAddresses = {kAddress};
    setup.maxPatternBytes = static_cast<std::size_t>(pageBytes);
    LoopbackServer server(setup);

    TApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    TempFolder folder;
    BoxWatch boxes;
    auto* w = new TFhtmlscanner();
    w->show();
    app.processEvents();

    std::vector<std::string> lines;
    std::string saved;
    for (int i = 0; saved.size() < static_cast<std::size_t>(saveMiB) << 20; ++i) {
        lines.push_back("http://www.example" + std::to_string(i % 97) + ".com/pages/" +
                        std::to_string(i) + ".html");
        saved += lines.back() + "\r\n";
    }
    const std::string disk = stallMs > 0 ? "stalls " + std::to_string(stallMs) + " ms, then drains"
                                         : "takes 64 KiB every " + std::to_string(paceMs) + " ms";
    std::printf("the window while a slow disk is written: the disk %s; %d rounds\n", disk.c_str(),
                rounds);
    std::printf("machine: %s\n", MachineLine().c_str());

    std::vector<Round> save;
    std::vector<Round> download;
    std::vector<double> plain;
    AnswerWatch watch;
    for (int round = 0; round < rounds && !failed; ++round) {
        plain.push_back(PlainWrite(folder.Path("plain"), saved, paceMs, stallMs));

        w->ListBox1->Clear();
        for (const std::string& line : lines) {
            w->ListBox1->Add(line, w->Ptick->Picture());
        }
        w->ListBox1->ShowPending();
        save.push_back(TimeCommand(folder.Path("save"), paceMs, stallMs, watch, saved.size(),
                                   "Save", [w]() { w->SaveItemClick(w->SaveItem); }));
        w->ListBox1->Clear();
        w->ListBox1->Add("http://" + kAddress + "/bytes/" + std::to_string(pageBytes),
                         w->Ptick->Picture());
        w->LookBusyFinished(w);
        w->ListBox1->SetItemIndex(0);
        download.push_back(TimeCommand(folder.Path("download"), paceMs, stallMs, watch, pageBytes,
                                       "the download",
                                       [w]() { w->Downloadfile1Click(w->Downloadfile1); }));
    }
    std::printf("  %-40s %.2f s for the %d MiB of the list\n", "plain blocking write (yardstick)",
                Median(plain), saveMiB);
    Print(("Save, " + std::to_string(saved.size() >> 10) + " KiB").c_str(), save);
    Print(("Download File, " + std::to_string(downloadMiB) + " MiB").c_str(), download);
    for (const QString& box : boxes.Closed()) {
        Fail("a box showed: " + box.toStdString());
    }
    delete w;
    return failed ? 1 : 0;
}
