#include "results/ListFileReader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/ListRules.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

// A folder of its own for each test, open to all, so that only a file's own mode bits decide
// who may read it.
class ListFileDir : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tarvolin-list-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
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

class ReadListFileTest : public ListFileDir {};

struct FileCase {
    const char* name;
    // The file's bytes; no function: the path names no file.
    std::function<std::string()> bytes;
    // The path read, in the test's folder ("" is the folder itself).
    const char* path;
    bool ok;
    int error;
    std::function<Lines()> lines;
};

void PrintTo(const FileCase& c, std::ostream* os) {
    *os << c.name;
}

std::function<std::string()> Bytes(std::string bytes) {
    return [bytes] { return bytes; };
}

std::function<Lines()> Entries(Lines lines) {
    return [lines] { return lines; };
}

std::vector<FileCase> FileCases() {
    std::vector<FileCase> cases = {
        {"LinesOfAFile", Bytes("one\r\ntwo\nthree"), "a.url", true, 0,
         Entries({"one", "two", "three"})},
        {"EmptyFile", Bytes(""), "empty.url", true, 0, Entries({})},
        {"MissingFile", nullptr, "missing.url", false, ENOENT, Entries({})},
        {"Directory", nullptr, "", false, EISDIR, Entries({})},
    };
    // Runs without a line feed far longer than the reader's blocks, so that line ends fall
    // on block boundaries and no run fits in one block.
    for (const LongRunFile& f : kLongRunFiles) {
        cases.push_back({f.name, f.bytes, "long-run.url", true, 0, f.entries});
    }
    return cases;
}

class ReadListFileTable : public ListFileDir, public testing::WithParamInterface<FileCase> {};

TEST_P(ReadListFileTable, GivesTheLinesOrTheFailure) {
    const FileCase& c = GetParam();
    const std::string path = c.bytes ? Write(c.path, c.bytes()) : (dir_ / c.path).string();
    const ListFileResult result = ReadListFile(path);
    EXPECT_EQ(result.ok, c.ok);
    EXPECT_EQ(result.error, c.error);
    const Lines expected = c.lines();
    EXPECT_TRUE(result.lines == expected)
        << result.lines.size() << " lines, want " << expected.size() << ": "
        << testing::PrintToString(Lines(
               result.lines.begin(), result.lines.begin() + static_cast<long>(std::min<std::size_t>(
                                                                result.lines.size(), 3))));
}

INSTANTIATE_TEST_SUITE_P(Files, ReadListFileTable, testing::ValuesIn(FileCases()),
                         [](const auto& info) { return std::string(info.param.name); });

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

// A UTF-16 file whose blocks of 2^20 bytes each end inside a character: a surrogate pair
// ends every block and begins the next. With one byte more, the text breaks off after the
// last line.
TEST_F(ReadListFileTest, Utf16AcrossEveryBlockBoundary) {
    const std::string smile = "\x3D\xD8\x00\xDE"s;  // U+1F600, little-endian
    std::string bytes =
        "\xFF\xFE"
        "a\0\n\0"s;
    Lines expected = {"a"};
    while (bytes.size() < (3u << 20)) {
        bytes += smile + "x\0\n\0"s;
        expected.push_back("\xf0\x9f\x98\x80x");
    }
    for (std::size_t block = 1u << 20; block < bytes.size(); block += 1u << 20) {
        ASSERT_EQ(bytes.substr(block - 2, 4), smile);
    }
    ListFileResult result = ReadListFile(Write("utf16.url", bytes));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.brokenInLine, 0u);
    EXPECT_TRUE(result.lines == expected) << result.lines.size() << " lines";
    result = ReadListFile(Write("odd.url", bytes + "z"));
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(result.brokenInLine, expected.size() + 1);
    EXPECT_TRUE(result.lines == expected) << result.lines.size() << " lines";
}

}  // namespace
