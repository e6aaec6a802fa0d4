// A file the user already has, chosen in Save or in Download File, is replaced only by a
// complete new one; when the new one cannot be made whole, the old file stays as it was,
// nothing else is left in its folder, and one message says so. Each command has one table,
// run through the real window and the real dialogs on a small disk of the test's own
// (a tmpfs), against the scripted server on loopback.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/UrlRec.h"
#include "platform/rtl/DiskWriter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/AsAnyUser.h"
#include "support/RandomPage.h"
#include "support/SmallDisk.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using testserver::ScriptedServer;

// What the output file writes at a time: its buffer, and the whole buffers of a large
// write. The disk-full rows leave room for none, one and a half, or two of them, so that
// the failing write is the first, the second (after half of it went), or the last, made
// at the close.
constexpr std::uint64_t kBuffer = 64 * 1024;
constexpr std::uint64_t kFullAtTheStart = 0;
constexpr std::uint64_t kFullPartWay = kBuffer * 3 / 2;
constexpr std::uint64_t kFullAtTheClose = 2 * kBuffer;
// The new contents, of either command: more than two buffers, less than three.
constexpr std::size_t kNewSize = 150000;

// The file the user has: 2,340 bytes of an earlier result list.
std::string OldFile() {
    std::string bytes;
    for (int i = 0; bytes.size() < 2340; ++i) {
        bytes += "old.example/" + std::to_string(i) + ", kept from an earlier scan\r\n";
    }
    bytes.resize(2340);
    return bytes;
}

// The result list that Save writes: 3,000 lines of 48 bytes, 150,000 bytes with their CR LF.
std::vector<std::string> ResultLines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string line = "127.0.0.2/page-" + std::to_string(10000 + i) + ", a result line";
        line.resize(48, '.');
        lines.push_back(line);
    }
    return lines;
}

std::string SavedBytes() {
    std::string bytes;
    for (const std::string& line : ResultLines()) {
        bytes += line + "\r\n";
    }
    return bytes;
}

// The page that Download File fetches: every byte value, as a server may send.
std::string Page() {
    return RandomPage(kNewSize, 20);
}

// What the chosen name is, before the command runs.
enum class Target {
    Plain,                 // a file of the user's, mode 0644
    NotThereYet,           // no file of that name
    Mode0600,              // a file only its owner may read
    ReadOnly,              // mode 0444, and the command runs as a user who may not write it
    Link,                  // a symbolic link to the file "real" beside it
    FolderIsMissing,       // a name in a folder that does not exist
    FolderTakesNoNewFile,  // a file that may be written, in a folder of mode 0555
    LargeOld,              // a file as large as the new contents
};

std::optional<std::string> Bytes(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return ReadFileBytes(path);
}

unsigned Mode(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

unsigned NewFileMode() {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

// What a file holds, as a failure tells it: its size, or that there is none; never the
// bytes themselves.
std::string Describe(const std::optional<std::string>& bytes) {
    return bytes ? std::to_string(bytes->size()) + " bytes" : "no file";
}

// Whether the file's bytes are the ones expected, and if not, what it holds instead.
::testing::AssertionResult FileHolds(const std::optional<std::string>& after,
                                     const std::optional<std::string>& expected) {
    if (after == expected) {
        return ::testing::AssertionSuccess();
    }
    std::string what = "the chosen file holds " + Describe(after) + ", not the " +
                       Describe(expected) + " expected";
    if (after && expected) {
        std::size_t at = 0;
        while (at < after->size() && at < expected->size() && (*after)[at] == (*expected)[at]) {
            ++at;
        }
        what += "; they first differ at byte " + std::to_string(at);
        if (*after == OldFile()) {
            what += " (it holds the old file)";
        }
    }
    return ::testing::AssertionFailure() << what;
}

// Sets the chosen name up on the disk, and the disk's free space; the file's bytes before
// the command, if any.
class ChosenFile {
  public:
    ChosenFile(const SmallDisk& disk, Target target, const std::string& name)
        : disk_(disk), target_(target) {
        path_ = target == Target::FolderIsMissing ? disk.Path("gone/" + name) : disk.Path(name);
        switch (target) {
            case Target::NotThereYet:
            case Target::FolderIsMissing:
                break;
            case Target::Link:
                disk.Write("real", OldFile());
                EXPECT_EQ(::symlink("real", path_.c_str()), 0);
                before_ = OldFile();
                break;
            case Target::LargeOld:
                before_ = std::string(kNewSize, 'o');
                disk.Write(name, *before_);
                break;
            default:
                before_ = OldFile();
                disk.Write(name, *before_);
                break;
        }
        if (target == Target::Mode0600) {
            EXPECT_EQ(::chmod(path_.c_str(), 0600), 0);
        } else if (target == Target::ReadOnly) {
            EXPECT_EQ(::chmod(path_.c_str(), 0444), 0);
        }
        mode_ = Mode(path_);
    }
    ~ChosenFile() { ::chmod(disk_.Root().c_str(), 0755); }

    const std::string& Path() const { return path_; }
    const std::optional<std::string>& Before() const { return before_; }
    // Mode of the file there before, or of a file made afresh.
    unsigned ModeAfter() const { return before_ ? mode_ : NewFileMode(); }

    // Takes from the command what a user without the right would not have; an empty text
    // when the disk now says no as it would to that user, else why it does not.
    std::string Restrict(std::optional<AsAnyUser>& asAnyUser) const {
        if (target_ == Target::FolderTakesNoNewFile) {
            EXPECT_EQ(::chmod(disk_.Root().c_str(), 0555), 0);
        }
        if (target_ != Target::ReadOnly && target_ != Target::FolderTakesNoNewFile) {
            return "";
        }
        asAnyUser.emplace();
        const std::string probe =
            target_ == Target::ReadOnly ? path_ : disk_.Path("probe-of-the-folder");
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(disk_.Path("probe-of-the-folder").c_str());
            return "this process writes files whatever their permission bits say (it keeps a "
                   "capability to override them that it cannot drop)";
        }
        EXPECT_EQ(errno, EACCES);
        return "";
    }

    // The names the disk must hold afterwards: the chosen file where there is one, and
    // nothing the command made on its way.
    std::vector<std::string> NamesAfter(bool replaced, bool filled, const std::string& name) const {
        std::vector<std::string> names;
        if (filled) {
            names.push_back("filler");
        }
        if (target_ != Target::FolderIsMissing && (replaced || before_)) {
            names.push_back(name);
        }
        if (target_ == Target::Link) {
            names.push_back("real");
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    void ExpectTheLinkStays() const {
        if (target_ != Target::Link) {
            return;
        }
        struct stat info {};
        ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
        EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link stays a link";
        char text[64] = {};
        EXPECT_EQ(::readlink(path_.c_str(), text, sizeof text - 1), 4);
        EXPECT_STREQ(text, "real");
    }

  private:
    const SmallDisk& disk_;
    Target target_;
    std::string path_;
    std::optional<std::string> before_;
    unsigned mode_ = 0;
};

std::vector<std::string> Texts(const std::vector<SeenBox>& seen, std::size_t from) {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < seen.size(); ++i) {
        texts.push_back(seen[i].text.toStdString());
    }
    return texts;
}

// --- Save ----------------------------------------------------------------------------

struct SaveRow {
    const char* name;
    Target target;
    std::optional<std::uint64_t> freeBytes;  // the disk filled up to this, once set up
    const char* reason;                      // why it was not saved; nullptr: it was
};

void PrintTo(const SaveRow& row, std::ostream* out) {
    *out << row.name;
}

const SaveRow kSaveRows[] = {
    {"disk_full_at_the_start", Target::Plain, kFullAtTheStart, "No space left on device"},
    {"disk_full_part_way", Target::Plain, kFullPartWay, "No space left on device"},
    {"disk_full_at_the_close", Target::Plain, kFullAtTheClose, "No space left on device"},
    {"disk_full_with_no_file_there_yet", Target::NotThereYet, kFullPartWay,
     "No space left on device"},
    // The new file needs its room beside the old one until it takes the old one's place.
    {"room_only_in_place_of_the_old_file", Target::LargeOld, kFullAtTheStart,
     "No space left on device"},
    {"read_only_target", Target::ReadOnly, std::nullopt, "Permission denied"},
    {"folder_is_missing", Target::FolderIsMissing, std::nullopt, "No such file or directory"},
    {"symbolic_link", Target::Link, std::nullopt, nullptr},
    {"mode_0600", Target::Mode0600, std::nullopt, nullptr},
    {"no_file_there_yet", Target::NotThereYet, std::nullopt, nullptr},
    // Written straight into the file, as the only way there is.
    {"folder_takes_no_new_file", Target::FolderTakesNoNewFile, std::nullopt, nullptr},
};

// Every wait for the disk has a bound: one whose end never comes fails the test with what
// it waited for, instead of hanging it.
constexpr std::chrono::seconds kNoAnswer{40};

class SaveOverAFile : public ::testing::TestWithParam<SaveRow> {
  protected:
    Watchdog watchdog{kNoAnswer};
    WindowDriver d;
    SmallDisk disk{1 << 20};
};

TEST_P(SaveOverAFile, LeavesTheWholeNewFileOrTheOldOne) {
    const SaveRow& row = GetParam();
    if (!disk.Unavailable().empty()) {
        GTEST_SKIP() << disk.Unavailable();
    }
    for (const std::string& line : ResultLines()) {
        d->ListBox1->Add(line, d->Ptick->Picture());
    }
    const ChosenFile chosen(disk, row.target, "results.url");
    if (row.freeBytes) {
        ASSERT_TRUE(disk.LeaveFree(*row.freeBytes)) << disk.Free() << " bytes free";
    }
    std::optional<AsAnyUser> asAnyUser;
    const std::string unlike = chosen.Restrict(asAnyUser);
    if (!unlike.empty()) {
        GTEST_SKIP() << unlike;
    }
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(chosen.Path()).act).Press(QMessageBox::Ok);
    // A menu command is a message: what its handler raises goes to the exception report.
    watchdog.Enter("the Save's end: the disk never told that it was done");
    d->SaveItem->trigger();
    watchdog.Leave();
    asAnyUser.reset();

    const bool saved = row.reason == nullptr;
    const std::optional<std::string> expected = saved ? SavedBytes() : chosen.Before();
    const std::optional<std::string> after = Bytes(chosen.Path());
    EXPECT_TRUE(FileHolds(after, expected));
    if (after) {
        EXPECT_EQ(Mode(chosen.Path()), chosen.ModeAfter()) << std::oct << Mode(chosen.Path());
    }
    chosen.ExpectTheLinkStays();
    EXPECT_EQ(disk.Names(), chosen.NamesAfter(saved, row.freeBytes.has_value(), "results.url"))
        << "nothing but the chosen file is left";
    std::vector<std::string> message;
    if (!saved) {
        message.push_back(chosen.Path() + " was not saved: " + row.reason);
    }
    EXPECT_EQ(Texts(answerer.Seen(), 1), message);
    EXPECT_EQ(d->ListBox1->Count(), 3000) << "the result list is as it was";
}

INSTANTIATE_TEST_SUITE_P(Rows, SaveOverAFile, ::testing::ValuesIn(kSaveRows),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Download File -------------------------------------------------------------------

enum class Serve {
    Page,            // the page, then the server closes
    Refused,         // nobody listens
    ResetAfterPart,  // 20,000 bytes of the page, then a reset
    StopAfterPart,   // 200 bytes of the page, then silence until the user presses Stop
};

constexpr std::size_t kResetPart = 20000;
// Small enough to come in one chunk: Stop is pressed once it has been written.
constexpr std::size_t kStopPart = 200;

enum class Holds { Page, Part, Before };

struct DownloadRow {
    const char* name;
    Target target;
    std::optional<std::uint64_t> freeBytes;
    Serve serve;
    Holds holds;                     // what the chosen file holds afterwards
    std::vector<std::string> shown;  // the boxes after the dialog, "problem" for the download's
};

void PrintTo(const DownloadRow& row, std::ostream* out) {
    *out << row.name;
}

// The download's own message: "Problem downloading", the file's name and the reason.
const char* const kProblem = "problem";
const std::string kFull = std::string(kProblem) + ": No space left on device";
const std::string kDenied = std::string(kProblem) + ": Permission denied";
const char* const kQuestion =
    "There is a problem connecting to that server. Continue reporting errors?";

std::vector<DownloadRow> DownloadRows() {
    const std::string refused = "Winsock Error: 10061\r\nConnection refused";
    const std::string reset = "Winsock Error: 10054\r\nConnection reset by peer";
    // clang-format off
    return {
        // name, the chosen name, the disk's free bytes, what the server does, what the
        // chosen file holds afterwards, the boxes after the dialog
        {"disk_full_at_the_start", Target::Plain, kFullAtTheStart,
         Serve::Page, Holds::Before, {kFull}},
        {"disk_full_part_way", Target::Plain, kFullPartWay,
         Serve::Page, Holds::Before, {kFull}},
        {"disk_full_at_the_close", Target::Plain, kFullAtTheClose,
         Serve::Page, Holds::Before, {kFull}},
        {"server_refused", Target::Plain, std::nullopt,
         Serve::Refused, Holds::Before, {refused, kQuestion}},
        {"server_refused_with_no_file_there_yet", Target::NotThereYet, std::nullopt,
         Serve::Refused, Holds::Before, {refused, kQuestion}},
        {"reset_after_some_bytes", Target::Plain, std::nullopt,
         Serve::ResetAfterPart, Holds::Before, {reset, kQuestion}},
        {"stop_after_some_bytes", Target::Plain, std::nullopt,
         Serve::StopAfterPart, Holds::Part, {}},
        {"read_only_target", Target::ReadOnly, std::nullopt,
         Serve::Page, Holds::Before, {kDenied}},
        {"symbolic_link", Target::Link, std::nullopt,
         Serve::Page, Holds::Page, {}},
        {"mode_0600", Target::Mode0600, std::nullopt,
         Serve::Page, Holds::Page, {}},
        // Written straight into the file, which is emptied only when the first byte comes.
        {"folder_takes_no_new_file", Target::FolderTakesNoNewFile, std::nullopt,
         Serve::Page, Holds::Page, {}},
        {"folder_takes_no_new_file_and_the_server_refused", Target::FolderTakesNoNewFile,
         std::nullopt, Serve::Refused, Holds::Before, {refused, kQuestion}},
    };
    // clang-format on
}

testserver::Script ScriptFor(Serve serve) {
    testserver::Script script;
    const std::size_t size = serve == Serve::Page             ? kNewSize
                             : serve == Serve::ResetAfterPart ? kResetPart
                                                              : kStopPart;
    script.chunks.push_back({0ms, Page().substr(0, size)});
    if (serve == Serve::ResetAfterPart) {
        script.chunks.push_back({100ms, ""});
        script.end = testserver::Script::End::Reset;
    } else if (serve == Serve::StopAfterPart) {
        script.end = testserver::Script::End::StaySilent;
    }
    return script;
}

class DownloadOverAFile : public ::testing::TestWithParam<DownloadRow> {
  protected:
    // Presses Stop once the first chunk has been written and the download waits for more:
    // as the next message, when the handler that wrote it has returned.
    void StopOnceSomeCame() {
        auto stopped = std::make_shared<bool>(false);
        QObject::connect(d->Clue, &TPanel::captionWritten, d.window(), [this, stopped]() {
            if (!*stopped && d->Clue->Caption() == "Got it") {
                *stopped = true;
                QMetaObject::invokeMethod(
                    d->Stop, [this]() { d->Stop->click(); }, Qt::QueuedConnection);
            }
        });
    }
    Watchdog watchdog{kNoAnswer};
    WindowDriver d;
    SmallDisk disk{1 << 20};
};

TEST_P(DownloadOverAFile, LeavesTheWholePageOrTheOldFile) {
    const DownloadRow& row = GetParam();
    if (!disk.Unavailable().empty()) {
        GTEST_SKIP() << disk.Unavailable();
    }
    const std::string line = row.serve == Serve::Refused ? "127.0.0.9/page" : "127.0.0.2/page";
    std::optional<ScriptedServer> server;
    if (row.serve != Serve::Refused) {
        server.emplace("127.0.0.2", ScriptFor(row.serve));
    }
    // One result line, focused, as a scan leaves it.
    d->ListBox1->Add(line, d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    const ChosenFile chosen(disk, row.target, "page.htm");
    if (row.freeBytes) {
        ASSERT_TRUE(disk.LeaveFree(*row.freeBytes)) << disk.Free() << " bytes free";
    }
    std::optional<AsAnyUser> asAnyUser;
    const std::string unlike = chosen.Restrict(asAnyUser);
    if (!unlike.empty()) {
        GTEST_SKIP() << unlike;
    }
    if (row.serve == Serve::StopAfterPart) {
        StopOnceSomeCame();
    }
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(chosen.Path()).act);
    for (int i = 0; i < 4; ++i) {
        // As a user who wants to go on: Yes to the question, OK to the rest.
        answerer.Act([](QWidget* w) { AnswerMessageBox(w, QMessageBox::Yes); });
    }
    watchdog.Enter("the download's end: the disk never told that it was done");
    d->Downloadfile1Click(d->DownloadFile2);
    // After a Stop the file takes its place once the disk has the last byte; a failure
    // then is reported as the next message.
    watchdog.Enter("the disk's word that it has written all it was given");
    rtl::WaitUntilDiskIdle();
    watchdog.Leave();
    Application->ProcessMessages();
    asAnyUser.reset();

    std::optional<std::string> expected = chosen.Before();
    if (row.holds == Holds::Page) {
        expected = Page();
    } else if (row.holds == Holds::Part) {
        expected = Page().substr(0, kStopPart);
    }
    const std::optional<std::string> after = Bytes(chosen.Path());
    EXPECT_TRUE(FileHolds(after, expected));
    if (after) {
        EXPECT_EQ(Mode(chosen.Path()), chosen.ModeAfter()) << std::oct << Mode(chosen.Path());
    }
    chosen.ExpectTheLinkStays();
    EXPECT_EQ(disk.Names(),
              chosen.NamesAfter(row.holds != Holds::Before, row.freeBytes.has_value(), "page.htm"))
        << "nothing but the chosen file is left";
    std::vector<std::string> shown = row.shown;
    for (std::string& text : shown) {
        if (text.rfind(kProblem, 0) == 0) {
            text = "Problem downloading " + chosen.Path() + text.substr(std::strlen(kProblem));
        }
    }
    EXPECT_EQ(Texts(answerer.Seen(), 1), shown);
    if (row.target == Target::ReadOnly) {
        EXPECT_EQ(server->Accepted(), 0u) << "nothing is fetched for a file that cannot be made";
    }
    EXPECT_FALSE(UrlRec->Downloading);
    EXPECT_FALSE(UrlRec->DownloadFile.IsOpen());
    EXPECT_FALSE(d->Stop->isVisible()) << "the window is idle again";
}

INSTANTIATE_TEST_SUITE_P(Rows, DownloadOverAFile, ::testing::ValuesIn(DownloadRows()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
