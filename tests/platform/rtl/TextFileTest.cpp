// The output file's own rules, beyond what the window's tables show: which file a name
// stands for, what is not a plain file, what it keeps of the file it replaces, and what
// giving up leaves. Each case runs in a folder of its own under /tmp.
#include "platform/rtl/TextFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/DiskWriter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileCalls.h"
#include "support/Watchdog.h"

namespace {

class Folder {
  public:
    Folder() {
        char pattern[] = "/tmp/tarvolin-textfile-XXXXXX";
        root_ = ::mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    // Every name under the folder, sorted, with the sub-folder's names after a "/".
    std::vector<std::string> Names(const std::string& under = "") const {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir((root_ + "/" + under).c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name == "." || name == "..") {
                    continue;
                }
                names.push_back(under + name);
                if (e->d_type == DT_DIR) {
                    for (const std::string& inner : Names(under + name + "/")) {
                        names.push_back(inner);
                    }
                }
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    std::string root_;
};

std::optional<std::string> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string LinkText(const std::string& path) {
    char text[256] = {};
    return ::readlink(path.c_str(), text, sizeof text - 1) > 0 ? text : "";
}

// Writes `bytes` to `name` and closes; the error's message when one is raised.
std::string Save(const std::string& name, const std::string& bytes) {
    try {
        rtl::TTextFile file;
        file.Assign(name);
        file.Rewrite();
        file.Write(bytes);
        file.Close();
        return "";
    } catch (const rtl::EInOutError& e) {
        return e.Message();
    }
}

// Every case waits for the disk (a Close, a wait until it is idle): one whose end never
// comes fails the case with its name, instead of hanging the run.
class TextFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        watchdog.Enter(std::string(info->test_suite_name()) + "." + info->name() +
                       ": a wait for the disk never ended");
    }
    void TearDown() override { watchdog.Leave(); }

    Watchdog watchdog{std::chrono::seconds(40)};
};

struct LinkCase {
    const char* name;
    std::function<void(const Folder&)> make;  // makes "chosen" and what it stands for
    std::string written;                      // where the bytes must be afterwards
    std::vector<std::string> names;           // what the folder holds afterwards
    std::vector<std::pair<std::string, std::string>> links;  // each link and its text
};

TEST_F(TextFileTest, ANameThatIsALinkHasItsTargetReplacedAndTheLinksStay) {
    const LinkCase cases[] = {
        {"a link to a link in another folder",
         [](const Folder& f) {
             ::mkdir(f.Path("in").c_str(), 0755);
             f.Write("in/real", "old");
             ASSERT_EQ(::symlink("real", f.Path("in/link").c_str()), 0);
             ASSERT_EQ(::symlink("in/link", f.Path("chosen").c_str()), 0);
         },
         "in/real",
         {"chosen", "in", "in/link", "in/real"},
         {{"chosen", "in/link"}, {"in/link", "real"}}},
        {"a link by its full name",
         [](const Folder& f) {
             f.Write("real", "old");
             ASSERT_EQ(::symlink(f.Path("real").c_str(), f.Path("chosen").c_str()), 0);
         },
         "real",
         {"chosen", "real"},
         {}},
        {"a link to nothing yet: the file it names is made",
         [](const Folder& f) { ASSERT_EQ(::symlink("made", f.Path("chosen").c_str()), 0); },
         "made",
         {"chosen", "made"},
         {{"chosen", "made"}}},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder;
        c.make(folder);
        EXPECT_EQ(Save(folder.Path("chosen"), "new bytes"), "");
        EXPECT_EQ(Bytes(folder.Path(c.written)), "new bytes");
        EXPECT_EQ(folder.Names(), c.names);
        for (const auto& [link, text] : c.links) {
            EXPECT_EQ(LinkText(folder.Path(link)), text) << link;
        }
    }
}

TEST_F(TextFileTest, ALinkLoopIsRefusedAsTheSystemRefusesIt) {
    const Folder folder;
    ASSERT_EQ(::symlink("b", folder.Path("a").c_str()), 0);
    ASSERT_EQ(::symlink("a", folder.Path("b").c_str()), 0);
    EXPECT_EQ(Save(folder.Path("a"), "bytes"), "Too many levels of symbolic links");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(TextFileTest, AFileMadeAfreshGetsTheModeTheUmaskGives) {
    const Folder folder;
    const mode_t saved = ::umask(027);
    EXPECT_EQ(Save(folder.Path("new"), "bytes"), "");
    ::umask(saved);
    struct stat info {};
    ASSERT_EQ(::stat(folder.Path("new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// The owner can be given back only by the system's administrator: where this process is
// not one over other users, the case says so and is skipped.
TEST_F(TextFileTest, TheReplacedFilesOwnerAndModeAreKept) {
    const Folder folder;
    const std::string path = folder.Write("theirs", "old");
    if (::chown(path.c_str(), 4321, 4321) != 0) {
        GTEST_SKIP() << "this process cannot give a file to another user here";
    }
    ASSERT_EQ(::chmod(path.c_str(), 04750), 0);
    EXPECT_EQ(Save(path, "new"), "");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 4321u);
    EXPECT_EQ(info.st_gid, 4321u);
    EXPECT_EQ(info.st_mode & 07777, 04750u) << "the set-user-ID bit survives the owner's change";
    EXPECT_EQ(Bytes(path), "new");
}

// A pipe cannot be replaced by a file: what is written goes through it. One that nobody
// reads is refused at once instead of waited for.
TEST_F(TextFileTest, APipeIsWrittenThroughAndOneNobodyReadsIsRefused) {
    const Folder folder;
    const std::string fifo = folder.Path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    EXPECT_EQ(Save(fifo, "nobody reads"), "No such device or address");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Save(fifo, "through the pipe"), "");
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 16);
    EXPECT_STREQ(got, "through the pipe");
    ::close(reader);
    struct stat info {};
    ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe is still a pipe";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"pipe"});
}

TEST_F(TextFileTest, AFileGivenUpLeavesTheOldOneAndNothingElse) {
    struct Case {
        const char* name;
        std::function<void(rtl::TTextFile&)> giveUp;
    };
    const Case cases[] = {
        {"Discard", [](rtl::TTextFile& f) { f.Discard(); }},
        {"the file's end", [](rtl::TTextFile&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder;
        const std::string path = folder.Write("kept", "the old bytes");
        {
            rtl::TTextFile file;
            file.Assign(path);
            file.Rewrite();
            file.Write(std::string(100000, 'n'));
            file.Write("more");
            EXPECT_EQ(file.Written(), 100004u);
            c.giveUp(file);
        }
        // A write still under way is given up when the disk is back.
        rtl::WaitUntilDiskIdle();
        EXPECT_EQ(Bytes(path), "the old bytes");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept"});
    }
}

// The calls by which the bytes reach the disk, in order, each with the descriptor or the
// name it was given (a run of writes is one entry); one of them may be made to fail.
class RecordedCalls : public rtl::FileCalls {
  public:
    explicit RecordedCalls(std::string failing = "")
        : failing_(std::move(failing)), ownThread_(std::this_thread::get_id()) {
        rtl::InstallFileCalls(this);
    }
    ~RecordedCalls() override { rtl::InstallFileCalls(nullptr); }

    std::vector<std::string> Log() {
        const std::lock_guard lock(mutex_);
        return log_;
    }
    // The calls made on the thread that installed these, not on the disk's.
    std::vector<std::string> OnOwnThread() {
        const std::lock_guard lock(mutex_);
        return onOwnThread_;
    }

    ssize_t Write(int fd, const void* bytes, size_t count) override {
        return Fails("write", fd) ? -1 : FileCalls::Write(fd, bytes, count);
    }
    int Ftruncate(int fd, off_t length) override {
        return Fails("ftruncate", fd) ? -1 : FileCalls::Ftruncate(fd, length);
    }
    int Fdatasync(int fd) override {
        return Fails("fdatasync", fd) ? -1 : FileCalls::Fdatasync(fd);
    }
    int Close(int fd) override {
        const bool fails = Fails("close", fd);
        const int result = FileCalls::Close(fd);  // a descriptor is closed even when it fails
        return fails ? -1 : result;
    }
    int Rename(const char* from, const char* to) override {
        return Fails("rename", Base(from) + " " + Base(to)) ? -1 : FileCalls::Rename(from, to);
    }
    int Unlink(const char* name) override {
        return Fails("unlink", Base(name)) ? -1 : FileCalls::Unlink(name);
    }

  private:
    // The name with its folder, and a new file's dot and random suffix, left out: "kept"
    // or "kept.new".
    static std::string Base(const std::string& path) {
        std::string name = path.substr(path.rfind('/') + 1);
        if (name.starts_with('.')) {
            name = name.substr(1, name.rfind('.') - 1) + ".new";
        }
        return name;
    }
    bool Fails(const std::string& call, int fd) { return Fails(call, "fd" + std::to_string(fd)); }
    bool Fails(const std::string& call, const std::string& on) {
        const std::lock_guard lock(mutex_);
        const std::string entry = call + " " + on;
        if (std::this_thread::get_id() == ownThread_) {
            onOwnThread_.push_back(entry);
        }
        if (log_.empty() || log_.back() != entry || call != "write") {
            log_.push_back(entry);
        }
        if (call == failing_) {
            errno = EIO;
            return true;
        }
        return false;
    }

    std::string failing_;
    std::thread::id ownThread_;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::vector<std::string> onOwnThread_;
};

// The new file's bytes are on the disk before its name takes the old one's place, so that
// after a crash the name holds the old file or the whole new one.
TEST_F(TextFileTest, TheNewFileIsOnTheDiskBeforeItTakesTheOldOnesPlace) {
    const Folder folder;
    const std::string path = folder.Write("kept", "the old bytes");
    RecordedCalls calls;
    EXPECT_EQ(Save(path, std::string(200000, 'n')), "");
    const std::vector<std::string> log = calls.Log();
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    const std::string fd = log[0].substr(log[0].find(' ') + 1);
    EXPECT_EQ(log, (std::vector<std::string>{"write " + fd, "fdatasync " + fd, "close " + fd,
                                             "rename kept.new kept"}));
    EXPECT_EQ(Bytes(path), std::string(200000, 'n'));
}

// A close or a removal may wait for the disk as long as a write (a network file system
// writes the file out at its close): however a file is given up, they run on the disk's
// thread, and the one that gave it up goes on at once.
TEST_F(TextFileTest, AFileGivenUpIsClosedAndRemovedOnTheDisksThread) {
    struct Case {
        const char* name;
        std::size_t size;  // what is written before the file is given up
        std::function<void(rtl::TTextFile&)> giveUp;
    };
    const Case cases[] = {
        {"Discard before a byte went to the disk", 100, [](rtl::TTextFile& f) { f.Discard(); }},
        {"Discard once the disk has written", 100000, [](rtl::TTextFile& f) { f.Discard(); }},
        {"the file's end once the disk has written", 100000, [](rtl::TTextFile&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Folder folder;
        const std::string path = folder.Write("kept", "the old bytes");
        RecordedCalls calls;
        {
            rtl::TTextFile file;
            file.Assign(path);
            file.Rewrite();
            file.Write(std::string(c.size, 'n'));
            rtl::WaitUntilDiskIdle();
            c.giveUp(file);
        }
        rtl::WaitUntilDiskIdle();
        EXPECT_EQ(calls.OnOwnThread(), std::vector<std::string>{});
        const std::vector<std::string> log = calls.Log();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "unlink kept.new") << ::testing::PrintToString(log);
        EXPECT_EQ(Bytes(path), "the old bytes");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept"});
    }
}

// Whichever step fails, the old file stays, the new one goes, and the reason is in words.
TEST_F(TextFileTest, AFailingStepKeepsTheOldFileAndSaysWhy) {
    for (const char* failing : {"write", "fdatasync", "close", "rename"}) {
        SCOPED_TRACE(failing);
        const Folder folder;
        const std::string path = folder.Write("kept", "the old bytes");
        {
            RecordedCalls calls(failing);
            EXPECT_EQ(Save(path, std::string(100000, 'n')), "Input/output error");
            const std::vector<std::string> log = calls.Log();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "unlink kept.new") << ::testing::PrintToString(log);
        }
        EXPECT_EQ(Bytes(path), "the old bytes");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept"});
    }
}

// Until it takes the old file's place, the new file is hidden beside it (".kept.XXXXXX"): a
// file dialog opened meanwhile does not list it, and one left behind where a disk vanished
// is not taken for a file of the user's.
TEST_F(TextFileTest, TheNewFileBesideTheOldOneIsHidden) {
    for (const char* chosen : {"kept", "results.url"}) {
        SCOPED_TRACE(chosen);
        const Folder folder;
        const std::string path = folder.Write(chosen, "the old bytes");
        rtl::TTextFile file;
        file.Assign(path);
        file.Rewrite();
        file.Write("new bytes");
        const std::vector<std::string> names = folder.Names();
        ASSERT_EQ(names.size(), 2u) << ::testing::PrintToString(names);
        const std::string made = names[0] == chosen ? names[1] : names[0];
        const std::string start = "." + std::string(chosen) + ".";
        EXPECT_TRUE(made.starts_with(start) && made.size() == start.size() + 6 &&
                    std::all_of(made.begin() + static_cast<std::ptrdiff_t>(start.size()),
                                made.end(), [](char c) { return std::isalnum(c) != 0; }))
            << made;
        file.Close();
        EXPECT_EQ(folder.Names(), std::vector<std::string>{chosen});
        EXPECT_EQ(Bytes(path), "new bytes");
    }
}

}  // namespace
