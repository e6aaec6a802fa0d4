// URL list files that are not what they should be, opened through the real file dialog:
// each loads as the list rules say (a line ends at CR LF, a lone LF or a lone CR; Ctrl-Z
// ends the text; each line keeps its first 255 bytes; nothing is trimmed), a scan of it
// finishes, and a file that cannot be read says "Cannot access that file".
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ProcessState.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/SpeedButton.h"
#include "results/WorkGuard.h"
#include "support/AsAnyUser.h"
#include "support/ListRules.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using hardening::LeftOpen;
using hardening::OpenDescriptors;
using testserver::ScriptedServer;

const char* const kQuestion =
    "There is a problem connecting to that server. Continue reporting errors?";

// Random bytes; `withoutCtrlZ` leaves out byte 26, which would end the text.
std::string Garbage(std::size_t size, unsigned seed, bool withoutCtrlZ) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        do {
            c = static_cast<char>(random() & 0xFF);
        } while (withoutCtrlZ && c == '\x1a');
    }
    return bytes;
}

std::string Bytes(const char* text, std::size_t size) {
    return std::string(text, size);
}

struct BadFile {
    const char* name;
    std::function<std::string()> bytes;
    // The entries spelled out, where they can be (nullptr where not); the rules give them
    // in every case.
    std::function<std::vector<std::string>()> entries;
};

using Entries = std::vector<std::string>;

std::function<Entries()> Spelled(Entries entries) {
    return [entries] { return entries; };
}

void PrintTo(const BadFile& f, std::ostream* out) {
    *out << f.name;
}

std::vector<BadFile> BadFiles() {
    std::vector<BadFile> files = {
        {"binary_garbage", [] { return Garbage(256 << 10, 1, false); }, nullptr},
        {"binary_garbage_without_ctrl_z_then_ctrl_z",
         [] {
             return Garbage(256 << 10, 2, true) + "\r\n127.0.0.2/after\r\n\x1a" +
                    "127.0.0.2/past-the-end\r\n";
         },
         nullptr},
        {"nul_bytes", [] { return Bytes("127.0.0.2/a\0b\r\n\0\0\r\nx\0\r\n\0", 24); },
         Spelled({Bytes("127.0.0.2/a\0b", 13), Bytes("\0\0", 2), Bytes("x\0", 2), Bytes("\0", 1)})},
        {"only_nul_bytes", [] { return std::string(100000, '\0'); },
         Spelled({std::string(255, '\0')})},
        {"no_line_end_at_the_end", [] { return std::string("127.0.0.2/a\r\n127.0.0.3/b"); },
         Spelled({"127.0.0.2/a", "127.0.0.3/b"})},
        {"empty", [] { return std::string(); }, Spelled({})},
    };
    // The files whose runs without a line feed outlast every block of the reading.
    for (const LongRunFile& f : kLongRunFiles) {
        files.push_back({f.name, f.bytes, f.entries});
    }
    return files;
}

// The host a line names, by the line rules: empty when there is none to connect to.
bool HasNoHost(const std::string& line) {
    std::string rest = line;
    if (rest.size() >= 7) {
        std::string prefix = rest.substr(0, 7);
        for (char& c : prefix) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        if (prefix == "http://") {
            rest = rest.substr(7);
        }
    }
    const std::size_t comma = rest.find(',');
    if (comma != std::string::npos) {
        rest = rest.substr(0, comma);
    } else if (const std::size_t space = rest.find(' '); space != std::string::npos) {
        rest = rest.substr(0, space);
    }
    return rest.empty() || rest[0] == '/';
}

class BadListFileTest : public ::testing::TestWithParam<BadFile> {
  protected:
    void OpenBad() {
        path = dir.Write("bad.url", GetParam().bytes());
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
        d->OpenItemClick(d->OpenBtn);
        ASSERT_GE(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].objectName, "OpenDialog");
        EXPECT_EQ(answerer.Seen().size(), 1u)
            << "a message after the dialog: " << answerer.Seen().back().text.toStdString();
    }
    WindowDriver d;
    TempDir dir;
    std::string path;
};

TEST_P(BadListFileTest, LoadsAsTheListRulesSay) {
    const BadFile& f = GetParam();
    d.window()->FileBox->Assign({"old.example/"});
    OpenBad();
    const std::vector<std::string> loaded = d.UrlList();
    const std::vector<std::string> byTheRules = ListLinesByTheRules(f.bytes());
    EXPECT_TRUE(loaded == byTheRules)
        << loaded.size() << " entries loaded, the rules give " << byTheRules.size();
    if (f.entries) {
        const Entries spelled = f.entries();
        EXPECT_TRUE(loaded == spelled)
            << loaded.size() << " entries, want " << spelled.size() << ": "
            << ::testing::PrintToString(std::vector<std::string>(
                   loaded.begin(), loaded.begin() + std::min<std::size_t>(loaded.size(), 4)));
    }
    EXPECT_TRUE(d->FileBox->isVisible());
    EXPECT_TRUE(d->SearchText->isEnabled());
    EXPECT_FALSE(d->findbutt->isEnabled());
    std::cout << f.name << ": " << f.bytes().size() << " bytes load as " << loaded.size()
              << " entries\n";
}

TEST_P(BadListFileTest, AScanOfItFinishes) {
    std::optional<ScriptedServer> found;
    std::optional<ScriptedServer> notFound;
    found.emplace("127.0.0.2", testserver::Reply("a needle"));
    notFound.emplace("127.0.0.3", testserver::Reply("hay"));
    OpenBad();
    const std::vector<std::string> entries = d.UrlList();
    std::vector<std::string> checked;
    std::size_t noHost = 0;
    for (const std::string& e : entries) {
        if (e.size() >= 2) {
            checked.push_back(e);
            noHost += HasNoHost(e) ? 1 : 0;
        }
    }
    d.Type("needle");
    // No line may hold the scan for long.
    d->Sockets1->Timeout = 2;
    const std::map<int, std::string> before = OpenDescriptors();
    ModalAnswerer answerer;
    for (std::size_t i = 0; i < noHost + 4; ++i) {
        // As a user who wants no more questions: No to the question, OK to the rest.
        answerer.Act([](QWidget* w) { AnswerMessageBox(w, QMessageBox::No); });
    }
    const auto start = std::chrono::steady_clock::now();
    QTest::mouseClick(d->findbutt, Qt::LeftButton);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(d.Results(), checked) << d.Results().size() << " results of " << checked.size();
    // The lines that name a found page are ticked; every other line is crossed.
    std::vector<std::string> marks;
    for (const std::string& line : checked) {
        marks.push_back(line.rfind("127.0.0.2/", 0) == 0 ? "tick" : "cross");
    }
    EXPECT_EQ(d.Marks(), marks);
    // Each line without a host says so in its own box; of the other failures only the
    // first is shown and asked about, and the answer No silences the rest.
    std::size_t noAddressBoxes = 0;
    std::vector<SeenBox> others;
    for (const SeenBox& box : answerer.Seen()) {
        if (box.caption == "WINSOCK ERROR" && box.text == "No IP Address Specified") {
            ++noAddressBoxes;
        } else {
            others.push_back(box);
        }
    }
    EXPECT_EQ(noAddressBoxes, noHost);
    if (!others.empty()) {
        ASSERT_EQ(others.size(), 2u);
        EXPECT_EQ(others[0].caption, "Error");
        EXPECT_TRUE(others[0].text.startsWith("Winsock Error: ")) << others[0].text.toStdString();
        EXPECT_EQ(others[1].text, kQuestion);
    }
    EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    EXPECT_FALSE(WorkGuard::UnderWay());
    EXPECT_FALSE(d->Stop->isVisible());
    const std::vector<std::string> requests = found->Requests();
    // The servers' own ends of the connections close when they see the client go: they
    // are closed here, so that only the window's descriptors are left to count.
    found.reset();
    notFound.reset();
    EXPECT_EQ(LeftOpen(before, OpenDescriptors()), "") << "descriptors left open";
    if (GetParam().entries && !checked.empty() && checked[0].rfind("127.0.0.2/", 0) == 0) {
        // The request is the line's path as loaded, zero bytes and all.
        // A tick needs the reply, which the server sends only after the whole request line.
        ASSERT_FALSE(requests.empty());
        const std::string& line = checked[0];
        EXPECT_EQ(requests[0], "GET " + line.substr(line.find('/')) + "\r\n");
    }
    std::cout << GetParam().name << ": scan of " << checked.size() << " lines (" << noHost
              << " without a host) took " << seconds << " s";
    if (!others.empty()) {
        std::cout << "; it showed " << ::testing::PrintToString(others[0].text.toStdString());
    }
    std::cout << "\n";
}

INSTANTIATE_TEST_SUITE_P(Files, BadListFileTest, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) { return std::string(info.param.name); });

class UnreadableListFileTest : public ::testing::Test {
  protected:
    WindowDriver d;
    TempDir dir;
};

TEST_F(UnreadableListFileTest, AFileWithoutReadPermissionSaysSoAndKeepsTheOldLines) {
    d.Open(dir.Write("good.url", "kept.example/\n"));
    const std::string path = dir.Write("secret.url", "127.0.0.2/never-read\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0200), 0);
    AsAnyUser asAnyUser;
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this process reads files whatever their permission bits say (it "
                        "keeps a capability to override them that it cannot drop), so no "
                        "file is unreadable to it";
    }
    ASSERT_EQ(errno, EACCES);
    const std::map<int, std::string> before = OpenDescriptors();
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act).Press(QMessageBox::Ok);
    d->OpenItemClick(d->OpenItem);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    const SeenBox& box = answerer.Seen()[1];
    EXPECT_EQ(box.text, "Cannot access that file");
    EXPECT_EQ(box.caption, " ");
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QStringList{"OK"});
    EXPECT_EQ(d.UrlList(), std::vector<std::string>{"kept.example/"});
    EXPECT_TRUE(d->FileBox->isVisible());
    EXPECT_TRUE(d->SearchText->isEnabled());
    EXPECT_EQ(LeftOpen(before, OpenDescriptors()), "") << "descriptors left open";
}

TEST_F(UnreadableListFileTest, AFileWhoseReadFailsSaysSo) {
    // This process's own memory opens, but a read at its start, where nothing is mapped,
    // fails with an input/output error: a file that goes bad under the reader.
    d.Open(dir.Write("good.url", "kept.example/\n"));
    const int probe = ::open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    char byte;
    const ssize_t n = ::pread(probe, &byte, 1, 0);
    ::close(probe);
    if (n >= 0) {
        GTEST_SKIP() << "the start of this process's memory can be read here";
    }
    ModalAnswerer answerer;
    answerer.Act(ChooseFile("/proc/self/mem").act).Press(QMessageBox::Ok);
    d->OpenItemClick(d->OpenItem);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[1].text, "Cannot access that file");
    EXPECT_EQ(answerer.Seen()[1].caption, " ");
    // The list was emptied once the file was open; nothing was read before the failure.
    EXPECT_TRUE(d.UrlList().empty());
    EXPECT_TRUE(d->FileBox->isVisible());
}

}  // namespace
