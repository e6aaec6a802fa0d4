#include "results/ListFileReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

class ReadListFileTest : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolin-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        // Open to all, so that only a file's own mode bits decide who may read it.
        fs::permissions(dir_, fs::perms::all);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    fs::path dir_;
};

TEST_F(ReadListFileTest, ReadsTheLinesOfAFile) {
    const ListFileResult result = ReadListFile(Write("a.url", "one\r\ntwo\nthree"));
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.error, 0);
    EXPECT_EQ(result.lines, (Lines{"one", "two", "three"}));
}

TEST_F(ReadListFileTest, EmptyFile) {
    const ListFileResult result = ReadListFile(Write("empty.url", ""));
    EXPECT_TRUE(result.ok);
    EXPECT_TRUE(result.lines.empty());
}

TEST_F(ReadListFileTest, MissingFile) {
    const ListFileResult result = ReadListFile((dir_ / "missing.url").string());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, ENOENT);
    EXPECT_TRUE(result.lines.empty());
}

TEST_F(ReadListFileTest, Directory) {
    const ListFileResult result = ReadListFile(dir_.string());
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, EISDIR);
    EXPECT_TRUE(result.lines.empty());
}

// Root reads whatever the mode bits say, so the read is tried by a child that has given up
// root for the unprivileged "nobody".
TEST_F(ReadListFileTest, NoReadPermission) {
    const std::string path = Write("secret.url", "a\r\nb\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(77);
        }
        const ListFileResult result = ReadListFile(path);
        _exit(!result.ok && result.error == EACCES && result.lines.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "cannot give up root here (no unprivileged user is mapped)";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A read that fails part way keeps the whole lines read before the failure. Reading this
// process's own memory through /proc fails with EIO at the first page that is not mapped,
// after the pages before it have been read.
TEST(ReadListFdTest, FailurePartWayKeepsTheLinesBefore) {
    const long page = sysconf(_SC_PAGESIZE);
    char* mem = static_cast<char*>(
        mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(mem, MAP_FAILED);
    Lines expected;
    std::string text;
    for (int i = 0; text.size() + 8 < static_cast<std::size_t>(page); ++i) {
        expected.push_back("line" + std::to_string(i % 100));
        text += expected.back() + "\r\n";
    }
    text.resize(page, 'p');  // the start of a line that the failure cuts off
    std::memcpy(mem, text.data(), page);
    ASSERT_EQ(munmap(mem + page, page), 0);

    const int fd = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        munmap(mem, page);
        GTEST_SKIP() << "no /proc/self/mem";
    }
    ASSERT_EQ(lseek(fd, static_cast<off_t>(reinterpret_cast<std::uintptr_t>(mem)), SEEK_SET),
              static_cast<off_t>(reinterpret_cast<std::uintptr_t>(mem)));
    const ListFileResult result = ReadListFd(fd);
    close(fd);
    munmap(mem, page);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, EIO);
    EXPECT_EQ(result.lines, expected);
}

// Larger than the reader's blocks, so that line ends fall on block boundaries.
TEST_F(ReadListFileTest, TenMebibyteLineAndOnlyCrs) {
    std::string bytes = "first\r\n" + std::string(10 << 20, 'x') + "\r\n";
    bytes += std::string(3 << 20, '\r');
    bytes += "last";
    const ListFileResult result = ReadListFile(Write("big.url", bytes));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.lines.size(), 3u + (3 << 20));
    EXPECT_EQ(result.lines[0], "first");
    EXPECT_EQ(result.lines[1], std::string(255, 'x'));
    EXPECT_EQ(result.lines[2], "");
    EXPECT_EQ(result.lines.back(), "last");
}

TEST_F(ReadListFileTest, CrLfOnEveryBlockBoundary) {
    // Lines of 16 bytes with CR LF after a first line of 17, so that a CR ends every block
    // of 2^20 bytes and its LF begins the next.
    std::string bytes = "x";
    Lines expected;
    while (bytes.size() < (3u << 20)) {
        bytes += "http://a.b/c/d\r\n";
        expected.push_back(expected.empty() ? "xhttp://a.b/c/d" : "http://a.b/c/d");
    }
    ASSERT_EQ(bytes[(1u << 20) - 1], '\r');
    ASSERT_EQ(bytes[1u << 20], '\n');
    const ListFileResult result = ReadListFile(Write("crlf.url", bytes));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.lines, expected);
}

TEST_F(ReadListFileTest, MillionLines) {
    std::string bytes;
    for (int i = 0; i < 1000000; ++i) {
        bytes += "http://host" + std::to_string(i) + ".example/page.html, Title\r\n";
    }
    const ListFileResult result = ReadListFile(Write("million.url", bytes));
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.lines.size(), 1000000u);
    EXPECT_EQ(result.lines.front(), "http://host0.example/page.html, Title");
    EXPECT_EQ(result.lines.back(), "http://host999999.example/page.html, Title");
}

}  // namespace
