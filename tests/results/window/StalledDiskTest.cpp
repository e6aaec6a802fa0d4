// A disk that stalls does not freeze the window. The stalled disk is a pipe whose reader
// takes nothing until the test lets it: a write into it blocks as a write to a stalled disk
// does. While it blocks, the window handles what is posted to it and the keys it is sent,
// and Stop ends a download at once; what the reader finally gets is the whole of what was
// saved or fetched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/rtl/DiskWriter.h"
#include "platform/rtl/FileCalls.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "results/ResultFile.h"
#include "support/RandomPage.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;

// What a pipe holds before its writer blocks.
constexpr std::size_t kPipeHolds = 64 * 1024;

// The reading end of a pipe in the test's folder. It reads nothing until Release, and
// then everything, on a thread of its own, until the last writer has closed. Should the
// window never let it go (a window that froze in the write), it lets itself go after a
// while, so that the test fails instead of hanging.
class StalledReader {
  public:
    explicit StalledReader(std::string path) : path_(std::move(path)) {
        EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0);
        reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(reader_, 0);
        thread_ = std::thread([this] { Drain(); });
    }
    ~StalledReader() {
        Release();
        thread_.join();
        ::close(reader_);
        ::unlink(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    void Release() {
        {
            const std::lock_guard lock(mutex_);
            released_ = true;
        }
        release_.notify_all();
    }
    bool Released() {
        const std::lock_guard lock(mutex_);
        return released_;
    }
    // Everything the pipe carried, once its writer has closed it.
    std::string Drained() {
        std::unique_lock lock(mutex_);
        ended_.wait(lock, [this] { return end_; });
        return bytes_;
    }

  private:
    void Drain() {
        {
            std::unique_lock lock(mutex_);
            release_.wait_for(lock, 20s, [this] { return released_; });
            released_ = true;
        }
        ::fcntl(reader_, F_SETFL, ::fcntl(reader_, F_GETFL) & ~O_NONBLOCK);
        std::string bytes;
        char block[65536];
        for (;;) {
            const ssize_t n = ::read(reader_, block, sizeof block);
            if (n <= 0) {
                break;
            }
            bytes.append(block, static_cast<std::size_t>(n));
        }
        const std::lock_guard lock(mutex_);
        bytes_ = std::move(bytes);
        end_ = true;
        ended_.notify_all();
    }

    std::string path_;
    int reader_ = -1;
    std::mutex mutex_;
    std::condition_variable release_;
    std::condition_variable ended_;
    bool released_ = false;
    bool end_ = false;
    std::string bytes_;
    std::thread thread_;
};

// Posts `probe` to the window once a write into the pipe is sure to block: the first one
// that brings more than the pipe holds. It runs only when the window handles its messages.
class WhenTheDiskStalls : public rtl::FileCalls {
  public:
    WhenTheDiskStalls(QObject* window, std::function<void()> probe)
        : window_(window), probe_(std::move(probe)) {
        rtl::InstallFileCalls(this);
    }
    ~WhenTheDiskStalls() override { rtl::InstallFileCalls(nullptr); }
    ssize_t Write(int fd, const void* bytes, size_t count) override {
        if (written_.load() + count > kPipeHolds && !posted_.exchange(true)) {
            QMetaObject::invokeMethod(window_, probe_, Qt::QueuedConnection);
        }
        const ssize_t n = FileCalls::Write(fd, bytes, count);
        if (n > 0) {
            written_ += static_cast<std::size_t>(n);
        }
        return n;
    }
    // The bytes the pipe has taken so far.
    std::size_t Written() const { return written_.load(); }

  private:
    QObject* window_;
    std::function<void()> probe_;
    std::atomic<std::size_t> written_{0};
    std::atomic<bool> posted_{false};
};

class StalledDiskTest : public ::testing::Test {
  protected:
    // Every wait for the disk has a bound: one whose end never comes fails the test with
    // what it waited for, instead of hanging it.
    void Download() {
        const Watchdog::Step step(watchdog,
                                  "the download's end: the disk never told that it was done");
        d->Downloadfile1Click(d->DownloadFile2);
    }
    void Save() {
        const Watchdog::Step step(watchdog, "the Save's end: the disk never told that it was done");
        d->SaveItem->trigger();
    }
    void WaitForTheDisk() {
        const Watchdog::Step step(watchdog, "the disk's word that it has written all it was given");
        rtl::WaitUntilDiskIdle();
    }
    std::string Drained(StalledReader& reader) {
        const Watchdog::Step step(watchdog, "the close of the stalled pipe by the disk's thread");
        return reader.Drained();
    }
    // Puts a page into a stalled pipe and stops the download once the disk holds it up,
    // so that what was fetched stays with the disk. Returns the number of bytes fetched.
    std::uint64_t DownloadStoppedOnAStalledDisk(const StalledReader& reader);

    Watchdog watchdog{std::chrono::seconds(40)};
    WindowDriver d;
    TempDir dir;
};

// What the window shows of the work it waits for.
struct Shown {
    Qt::CursorShape window = Qt::ArrowCursor;
    Qt::CursorShape list = Qt::ArrowCursor;
    std::string clue;
    std::string clue2;
    std::string progress;  // what assistive technology is told, when it asks
    bool busy = false;     // the window's state, for assistive technology

    bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
    *os << "cursor " << s.window << ", list's " << s.list << ", clues \"" << s.clue << "\" \""
        << s.clue2 << "\", progress \"" << s.progress << "\"" << (s.busy ? ", busy" : "");
}

Shown WhatTheWindowShows(TFhtmlscanner* w) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(w);
    return {w->cursor().shape(),
            w->ListBox1->cursor().shape(),
            w->Clue->Caption().toStdString(),
            w->Clue2->Caption().toStdString(),
            w->WorkProgress().toStdString(),
            window != nullptr && window->state().busy};
}

const Shown kIdle{};

std::uint64_t StalledDiskTest::DownloadStoppedOnAStalledDisk(const StalledReader& reader) {
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    bool posted = false;
    const QMetaObject::Connection stopWhenHeld =
        QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [&]() {
            if (posted || d->Clue->Caption() != "Got it" || UrlRec->DownloadFile.HasRoom()) {
                return;
            }
            posted = true;
            QMetaObject::invokeMethod(
                d.window(), [&]() { QTest::keyClick(d.window(), Qt::Key_Escape); },
                Qt::QueuedConnection);
        });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    Download();
    QObject::disconnect(stopWhenHeld);
    return UrlRec->DownloadFile.Written();
}

TEST_F(StalledDiskTest, TheWindowAnswersWhileASaveWaitsForTheDisk) {
    for (int i = 0; i < 4000; ++i) {
        d->ListBox1->Add("127.0.0.2/a-result-line-of-some-length-" + std::to_string(i),
                         d->Ptick->Picture());
    }
    const std::string saved = ResultFileBytes(d->ListBox1->Lines());
    ASSERT_GT(saved.size(), 2 * kPipeHolds);
    StalledReader reader(dir.Path("stalled"));
    d->SearchText->setText("");
    bool answeredWhileStalled = false;
    WhenTheDiskStalls stall(d.window(), [&]() {
        // A key typed now lands, and the write is still held.
        QTest::keyClicks(d->SearchText, "typed");
        answeredWhileStalled =
            !reader.Released() && !rtl::DiskIdle() && d->SearchText->text() == "typed";
        reader.Release();
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    Save();
    EXPECT_TRUE(answeredWhileStalled) << "the window answered only after the write";
    EXPECT_EQ(Drained(reader), saved) << "the pipe carried the whole list";
    EXPECT_EQ(answerer.Seen().size(), 1u) << "the dialog, and no message";
}

TEST_F(StalledDiskTest, EscEndsADownloadWhoseDiskStallsAtOnce) {
    const std::string page = RandomPage(4 << 20, 29);
    testserver::ScriptedServer server("127.0.0.2",
                                      testserver::Reply(page, testserver::Script::End::StaySilent));
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    StalledReader reader(dir.Path("stalled.htm"));
    // Once the file takes no more, the next chunk waits for the disk: Esc is pressed then,
    // as the next message.
    bool stoppedWhileStalled = false;
    bool posted = false;
    QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [&]() {
        if (posted || d->Clue->Caption() != "Got it" || UrlRec->DownloadFile.HasRoom()) {
            return;
        }
        posted = true;
        QMetaObject::invokeMethod(
            d.window(),
            [&]() {
                const bool held = !reader.Released() && !UrlRec->DownloadFile.HasRoom();
                QTest::keyClick(d.window(), Qt::Key_Escape);
                stoppedWhileStalled = held && !d->Stop->isVisible();
            },
            Qt::QueuedConnection);
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    Download();
    // The download has ended, and the disk still holds the write.
    EXPECT_TRUE(stoppedWhileStalled);
    EXPECT_FALSE(reader.Released()) << "the download ended only when the disk went on";
    EXPECT_FALSE(rtl::DiskIdle());
    EXPECT_FALSE(UrlRec->Downloading);
    EXPECT_FALSE(d->Stop->isVisible()) << "the window is idle";
    EXPECT_EQ(d->Sockets1->SocketHandle, -1) << "the session was closed";
    const std::uint64_t fetched = UrlRec->DownloadFile.Written();
    EXPECT_LT(fetched, page.size());
    // When the disk goes on, it gets every byte that was fetched, and the file is closed.
    reader.Release();
    WaitForTheDisk();
    const std::string drained = Drained(reader);
    EXPECT_TRUE(drained == page.substr(0, fetched))
        << drained.size() << " bytes, of " << fetched << " fetched";
    EXPECT_EQ(answerer.Seen().size(), 1u) << "the dialog, and no message";
}

// What a download keeps in memory for a disk that has stalled is bounded: once 256 KiB wait
// for the disk, the block being written included, the next chunk is not read, so what the
// disk has not taken is at most that and the one chunk read before it told. The reader is
// held back meanwhile (nothing more is fetched while the window handles its messages), and
// when the disk goes on it gets the whole page.
TEST_F(StalledDiskTest, ADownloadToAStalledDiskHoldsNoMoreThanTheBoundAndWaits) {
    constexpr std::uint64_t kBound = 256 * 1024;  // what may wait for the disk
    constexpr std::uint64_t kChunk = 255;         // what one read brings at most
    // What the download took and the pipe did not is at most what the program holds for
    // the disk: the block being written stays whole until its write is done.
    const std::string page = RandomPage(4 << 20, 37);
    testserver::ScriptedServer server("127.0.0.2", testserver::Reply(page));
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    StalledReader reader(dir.Path("stalled.htm"));
    // Once the disk holds its write and the download has read the last chunk it will read
    // before room comes (whichever comes second), the most waits for the disk: that is
    // measured, then one more message is handled, and the disk goes on.
    bool stalled = false;
    bool full = false;
    std::optional<std::uint64_t> waiting;
    std::uint64_t fetched = 0;
    std::uint64_t fetchedAfterAMessage = 0;
    std::optional<WhenTheDiskStalls> writes;
    const auto measure = [&]() {
        if (!stalled || !full || waiting) {
            return;
        }
        fetched = UrlRec->DownloadFile.Written();
        waiting = fetched - writes->Written();
        QMetaObject::invokeMethod(
            d.window(),
            [&]() {
                fetchedAfterAMessage = UrlRec->DownloadFile.Written();
                reader.Release();
            },
            Qt::QueuedConnection);
    };
    writes.emplace(d.window(), [&]() {
        stalled = true;
        measure();
    });
    QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [&]() {
        if (full || d->Clue->Caption() != "Got it" || UrlRec->DownloadFile.HasRoom()) {
            return;
        }
        full = true;
        measure();
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    Download();
    ASSERT_TRUE(waiting.has_value()) << "the download never waited for the stalled disk";
    EXPECT_LE(*waiting, kBound + kChunk) << "bytes the disk had not taken";
    EXPECT_GE(fetched, kBound) << "the download waited before the bound was reached";
    EXPECT_LT(fetched, page.size());
    EXPECT_EQ(fetchedAfterAMessage, fetched) << "the reader went on while the disk stalled";
    const std::string drained = Drained(reader);
    EXPECT_TRUE(drained == page) << drained.size() << " of the page's " << page.size()
                                 << " bytes, or others";
    EXPECT_EQ(answerer.Seen().size(), 1u) << "the dialog, and no message";
}

// The time-out counts the server's silence. While the download's next chunk waits for its
// disk the server is not silent, only not listened to: a wait longer than the time-out
// does not end the download.
TEST_F(StalledDiskTest, AWaitForTheDiskLongerThanTheTimeOutDoesNotEndTheDownload) {
    const std::string page = RandomPage(4 << 20, 29);
    testserver::ScriptedServer server("127.0.0.2", testserver::Reply(page));
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    d->Sockets1->Timeout = 1;
    StalledReader reader(dir.Path("stalled.htm"));
    // Once the next chunk waits for the disk, the disk stays stalled for twice the
    // time-out: what the test waits for is the time-out's time itself.
    QTimer release;
    release.setSingleShot(true);
    QObject::connect(&release, &QTimer::timeout, [&reader]() { reader.Release(); });
    QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [&]() {
        if (!release.isActive() && !reader.Released() && !UrlRec->DownloadFile.HasRoom()) {
            release.start(2000);
        }
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    answerer.Press(QMessageBox::Yes);  // the question, should the time-out be reported
    Download();
    WaitForTheDisk();
    EXPECT_EQ(answerer.Seen().size(), 1u) << "the dialog, and no time-out";
    const std::string drained = Drained(reader);
    EXPECT_TRUE(drained == page) << drained.size() << " of the page's " << page.size()
                                 << " bytes, or others";
}

// After a Stop nothing waits for the disk; should it then fail to put the file in place,
// the chosen file stays as it was and the message comes when the disk has answered.
TEST_F(StalledDiskTest, AFileThatFailsAfterStopIsReportedWhenTheDiskAnswers) {
    struct FailingRename : rtl::FileCalls {
        FailingRename() { rtl::InstallFileCalls(this); }
        ~FailingRename() override { rtl::InstallFileCalls(nullptr); }
        int Rename(const char*, const char*) override {
            errno = EIO;
            return -1;
        }
    } failing;
    testserver::Script script;
    script.chunks.push_back({0ms, "first part;"});
    script.end = testserver::Script::End::StaySilent;
    testserver::ScriptedServer server("127.0.0.2", script);
    d->ListBox1->Add("127.0.0.2/", d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    const std::string path = dir.Write("page.htm", "the old page");
    QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [this]() {
        if (d->Clue->Caption() == "Got it" && d->Stop->isVisible()) {
            QMetaObject::invokeMethod(
                d->Stop, [this]() { d->Stop->click(); }, Qt::QueuedConnection);
        }
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act);
    answerer.Press(QMessageBox::Ok);
    Download();
    // The report is posted before the disk counts the file as done, and so before the end
    // of this wait: the wait handles it, or the messages handled after it do.
    WaitForTheDisk();
    Application->ProcessMessages();
    ASSERT_EQ(answerer.Seen().size(), 2u) << "the dialog, then the message";
    EXPECT_EQ(answerer.Seen()[1].text.toStdString(),
              "Problem downloading " + path + ": Input/output error");
    EXPECT_EQ(ReadFileBytes(path), "the old page");
    EXPECT_EQ(QDir(QString::fromStdString(dir.Root())).entryList(QDir::Files | QDir::Hidden),
              QStringList{"page.htm"});
}

// A Save that waits for its disk shows it, as a download does: the wait cursor over the
// window, the clues "Saving" and the file, the same for assistive technology; and the
// window is idle again once the file is saved.
TEST_F(StalledDiskTest, ASaveThatWaitsForTheDiskShowsIt) {
    for (int i = 0; i < 4000; ++i) {
        d->ListBox1->Add("127.0.0.2/a-result-line-of-some-length-" + std::to_string(i),
                         d->Ptick->Picture());
    }
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    const std::string saved = ResultFileBytes(d->ListBox1->Lines());
    ASSERT_GT(saved.size(), 2 * kPipeHolds);
    StalledReader reader(dir.Path("stalled"));
    Shown whileStalled;
    WhenTheDiskStalls stall(d.window(), [&]() {
        whileStalled = WhatTheWindowShows(d.window());
        reader.Release();
    });
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(reader.Path()).act);
    Save();
    EXPECT_EQ(whileStalled, (Shown{Qt::WaitCursor, Qt::WaitCursor, "Saving", reader.Path(),
                                   "Saving " + reader.Path(), true}));
    EXPECT_EQ(WhatTheWindowShows(d.window()), kIdle);
    EXPECT_EQ(Drained(reader), saved) << "the pipe carried the whole list";
    EXPECT_EQ(answerer.Seen().size(), 1u) << "the dialog, and no message";
}

// After a Stop, what the download fetched is still with the disk, and a Save comes after it:
// while it waits for that, it says so; then it waits for its own file, and shows that.
TEST_F(StalledDiskTest, ASaveQueuedBehindAStoppedDownloadSaysSo) {
    const std::string page = RandomPage(4 << 20, 31);
    testserver::ScriptedServer server("127.0.0.2",
                                      testserver::Reply(page, testserver::Script::End::StaySilent));
    StalledReader download(dir.Path("stalled.htm"));
    const std::uint64_t fetched = DownloadStoppedOnAStalledDisk(download);
    ASSERT_FALSE(download.Released());
    ASSERT_FALSE(d->Stop->isVisible()) << "the download has ended";
    ASSERT_FALSE(rtl::DiskIdle()) << "the disk still has what it fetched";
    // Once the Save says it is queued, the disk goes on.
    Shown queued;
    std::vector<std::string> steps;
    QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [&]() {
        steps.push_back(d->Clue->Caption().toStdString());
        if (steps.back() == "Queued") {
            QMetaObject::invokeMethod(
                d.window(),
                [&]() {
                    queued = WhatTheWindowShows(d.window());
                    download.Release();
                },
                Qt::QueuedConnection);
        }
    });
    const std::string path = dir.Path("results.url");
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act);
    Save();
    EXPECT_EQ(queued,
              (Shown{Qt::WaitCursor, Qt::WaitCursor, "Queued", "after the stopped download",
                     "Saving " + path + " once the stopped download is on the disk", true}));
    EXPECT_EQ(steps, (std::vector<std::string>{"Queued", "Saving", ""}))
        << "queued, then saving once the disk takes up the file, then the clues cleared";
    EXPECT_EQ(WhatTheWindowShows(d.window()), kIdle);
    EXPECT_EQ(ReadFileBytes(path), "127.0.0.2/\r\n");
    const std::string drained = Drained(download);
    EXPECT_TRUE(drained == page.substr(0, fetched)) << drained.size() << " of " << fetched;
}

}  // namespace
