// What a scan and a download give, through the real window, whatever the server does:
// one table of server behaviours, each run as a scan, as a scan whose errors have been
// silenced, and as a download. Every run must end with the right mark or the exact bytes,
// with the boxes the user is meant to see and no others, with the window idle, no socket
// held and no descriptor left open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "ProcessState.h"
#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/rtl/DiskWriter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "results/WorkGuard.h"
#include "support/NginxServer.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using hardening::LeftOpen;
using hardening::OpenDescriptors;
using testserver::Chunk;
using testserver::Script;
using testserver::ScriptedServer;

const char* const kQuestion =
    "There is a problem connecting to that server. Continue reporting errors?";

// A box as the user sees it: its caption and its text.
struct Box {
    std::string caption;
    std::string text;
    bool operator==(const Box&) const = default;
};

void PrintTo(const Box& box, std::ostream* out) {
    *out << "[" << box.caption << ": " << ::testing::PrintToString(box.text) << "]";
}

Box ErrorBox(int code, const std::string& text) {
    return {"Error", "Winsock Error: " + std::to_string(code) + "\r\n" + text};
}

const Box kAsked{"Warning", kQuestion};
const Box kNoAddress{"WINSOCK ERROR", "No IP Address Specified"};

std::vector<Box> Boxes(const std::vector<SeenBox>& seen, std::size_t from = 0) {
    std::vector<Box> boxes;
    for (std::size_t i = from; i < seen.size(); ++i) {
        boxes.push_back({seen[i].caption.toStdString(), seen[i].text.toStdString()});
    }
    return boxes;
}

void AnswerEveryBox(ModalAnswerer& answerer, int upTo = 8) {
    for (int i = 0; i < upTo; ++i) {
        // As a user who wants to go on: Yes to the question, OK to the rest.
        answerer.Act([](QWidget* w) { AnswerMessageBox(w, QMessageBox::Yes); });
    }
}

// Where two byte strings first differ, or "" when they are equal; never the bytes
// themselves, which may be 64 MiB.
std::string Difference(const std::string& got, const std::string& want) {
    if (got == want) {
        return "";
    }
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) {
        ++at;
    }
    return "got " + std::to_string(got.size()) + " bytes, want " + std::to_string(want.size()) +
           ", first difference at " + std::to_string(at);
}

// --- the server behaviours ---------------------------------------------------------

enum class Server { None, Scripted, Nginx };
enum class End { ByItself, ByTimeOut, ByStop };

struct Fault {
    std::string name;
    Server server;
    std::function<Script()> script;     // what the scripted server plays
    std::function<std::string()> sent;  // the bytes it sends before the end; nginx's page
    std::string line;                   // the URL line
    End end;
    bool found;  // the scan's mark is the tick
    // The download's file is made: the session ended by the server's close or by Stop,
    // with something received. Otherwise no file of the chosen name is made.
    bool saved;
    // What the user is shown while errors are reported: one of these.
    std::vector<std::vector<Box>> shown;
    // What the user is shown once the answer No has silenced errors.
    std::vector<Box> shownWhenSilenced;
};

void PrintTo(const Fault& f, std::ostream* out) {
    *out << f.name;
}

// A page of every byte value, NUL and the 8-bit ones too, with the search text near the
// end; the scan must find it after all of them.
std::string EightBitPage() {
    std::string page;
    for (int round = 0; round < 4; ++round) {
        for (int b = 0; b < 256; ++b) {
            page.push_back(static_cast<char>(b));
        }
    }
    page += std::string(10, '\0') + "a NEEDLE\xff\xfe" + std::string(300, '\0') + "\x80";
    return page;
}

// 64 MiB of bytes without the search text, then the search text at the very end.
const std::string& HugePage() {
    static const std::string page = [] {
        std::mt19937 random(64);
        std::string bytes(64u << 20, '\0');
        for (char& c : bytes) {
            // Digits and punctuation only: no letter, so no accidental find.
            c = static_cast<char>('!' + random() % 31);
        }
        bytes.replace(bytes.size() - 6, 6, "needle");
        return bytes;
    }();
    return page;
}

std::string SlowPage() {
    return "<html><body>the text we look for is at the end: needle</body></html>\n";
}

// Bytes of a reply cut by a reset; no search text in them.
std::string ResetPart() {
    std::string part;
    for (int i = 0; part.size() < 20000; ++i) {
        part += "line " + std::to_string(i) + " of a reply that is cut short\n";
    }
    return part;
}

// The part, then a reset after `pause`. The part is small enough for the kernel to pass it
// on whole at once, so that all of it is on its way before the reset.
std::string BigPart() {
    std::string part;
    for (int i = 0; part.size() < (1u << 20); ++i) {
        part += "line " + std::to_string(i) + " of a long reply that is cut short\n";
    }
    return part;
}

Script ResetAfter(const std::string& part, testserver::Millis pause) {
    Script s;
    s.chunks.push_back(Chunk{0ms, part});
    s.chunks.push_back(Chunk{pause, ""});
    s.end = Script::End::Reset;
    return s;
}

Script SilentAfter(const std::string& part) {
    Script s;
    s.chunks.push_back(Chunk{0ms, part});
    s.end = Script::End::StaySilent;
    return s;
}

std::string Nothing() {
    return "";
}

std::string NginxPage() {
    return "<html><head><title>real</title></head>\n<body>served by nginx: Needle.</body></html>\n";
}

std::vector<Fault> Faults() {
    const std::string here = "127.0.0.2";
    const std::vector<Box> reset = {ErrorBox(10054, "Connection reset by peer"), kAsked};
    // clang-format off
    return {
        // name, server, its script, the bytes it sends before the end, the line, how the
        // check ends, the scan's mark, whether the download's file is made, what is shown,
        // what is shown once errors are silenced
        {"refused", Server::None, nullptr, Nothing, "127.0.0.9/page",
         End::ByItself, false, false, {{ErrorBox(10061, "Connection refused"), kAsked}}, {}},
        // The close can meet the request on its way, and the request then comes back as a
        // reset: which of the two the client sees is up to the network.
        {"closes_at_once", Server::Scripted, testserver::CloseOnAccept, Nothing, here + "/page",
         End::ByItself, false, false, {{}, reset}, {}},
        // A reset once the part has been read, and one right behind the part, while the
        // client still has bytes of it to read.
        {"reset_mid_reply", Server::Scripted, [] { return ResetAfter(ResetPart(), 100ms); },
         ResetPart, here + "/page",
         End::ByItself, false, false, {reset}, {}},
        {"reset_right_behind_the_part", Server::Scripted,
         [] { return ResetAfter(ResetPart(), 0ms); }, ResetPart, here + "/page",
         End::ByItself, false, false, {reset}, {}},
        {"reset_after_a_mebibyte", Server::Scripted,
         [] { return ResetAfter(BigPart(), 1000ms); }, BigPart, here + "/page",
         End::ByItself, false, false, {reset}, {}},
        {"one_byte_at_a_time", Server::Scripted,
         [] { return testserver::Pieces(SlowPage(), 1, 2ms); }, SlowPage, here + "/slow",
         End::ByItself, true, true, {{}}, {}},
        {"nul_and_8bit_bytes", Server::Scripted, [] { return testserver::Reply(EightBitPage()); },
         EightBitPage, here + "/bin",
         End::ByItself, true, true, {{}}, {}},
        {"reply_of_64_mib", Server::Scripted, [] { return testserver::Reply(HugePage()); },
         HugePage, here + "/huge",
         End::ByItself, true, true, {{}}, {}},
        {"silent_until_time_out", Server::Scripted, testserver::Silent, Nothing, here + "/",
         End::ByTimeOut, false, false, {{kAsked}}, {}},
        {"part_then_silent_until_time_out", Server::Scripted,
         [] { return SilentAfter("first part;"); }, [] { return std::string("first part;"); },
         here + "/",
         End::ByTimeOut, false, false, {{kAsked}}, {}},
        {"silent_until_stop", Server::Scripted, testserver::Silent, Nothing, here + "/",
         End::ByStop, false, false, {{}}, {}},
        {"unresolvable_host", Server::None, nullptr, Nothing, "no-such-host.invalid/page",
         End::ByItself, false, false, {{ErrorBox(666, "Cannot convert host address"), kAsked}}, {}},
        // Refused before any socket exists: this box is not one of the silenced errors.
        {"empty_host", Server::None, nullptr, Nothing, "http:///just/a/path",
         End::ByItself, false, false, {{kNoAddress}}, {kNoAddress}},
        {"real_nginx", Server::Nginx, nullptr, NginxPage, here + "/page.html",
         End::ByItself, true, true, {{}}, {}},
    };
    // clang-format on
}

class FaultMatrixTest : public ::testing::TestWithParam<Fault> {
  protected:
    void SetUp() override {
        if (GetParam().end == End::ByTimeOut) {
            d->Sockets1->Timeout = 1;
        }
        // The first file dialog of the process sets up what Qt keeps for all later ones
        // (the MIME cache, the threads that watch folders): not a leak of one dialog.
        ModalAnswerer answerer;
        answerer.Act(CancelDialog().act);
        d->OpenItemClick(d->OpenBtn);
        ASSERT_EQ(answerer.Pending(), 0u);
    }

    void StartServer() {
        const Fault& f = GetParam();
        if (f.server == Server::Scripted) {
            scripted.emplace("127.0.0.2", f.script());
        } else if (f.server == Server::Nginx) {
            const std::string root = pages.Root();
            pages.Write("page.html", f.sent());
            nginx.emplace("127.0.0.2", root);
            if (!nginx->Started()) {
                GTEST_SKIP() << "nginx did not start here: " << nginx->ErrorLog();
            }
        }
    }

    void StopServer() {
        scripted.reset();
        nginx.reset();
    }

    // Presses Stop once the server has the request and the window is busy with it.
    void StopOnceAsked() {
        if (GetParam().end != End::ByStop) {
            return;
        }
        auto* timer = new QTimer(d.window());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer]() {
            if (!scripted || scripted->Requests().empty() ||
                scripted->Requests()[0].find("\r\n") == std::string::npos ||
                !d->Stop->isVisible()) {
                return;
            }
            timer->stop();
            d->Stop->click();
            stopped = true;
        });
        timer->start(5);
    }

    void ExpectIdle() {
        EXPECT_FALSE(d->Stop->isVisible());
        EXPECT_TRUE(d->ListBox1->isEnabled());
        EXPECT_FALSE(WorkGuard::UnderWay());
        EXPECT_FALSE(UrlRec->Downloading);
        EXPECT_FALSE(UrlRec->DownloadFile.IsOpen());
        EXPECT_EQ(d->Sockets1->SocketHandle, -1);
    }

    void ExpectOneOf(const std::vector<std::vector<Box>>& allowed, const std::vector<Box>& seen) {
        bool matched = false;
        for (const std::vector<Box>& boxes : allowed) {
            matched = matched || boxes == seen;
        }
        EXPECT_TRUE(matched) << "shown: " << ::testing::PrintToString(seen)
                             << "\nexpected one of: " << ::testing::PrintToString(allowed);
    }

    // Opens the list and starts the server; the descriptors open now are the ones that
    // must be open again at the end.
    void PrepareScan(const std::vector<std::string>& lines) {
        std::string bytes;
        for (const std::string& l : lines) {
            bytes += l + "\r\n";
        }
        d.Open(dir.Write("list.url", bytes));
        d.Type("needle");
        before = OpenDescriptors();
        StartServer();
    }

    void RunScan(ModalAnswerer& answerer) {
        AnswerEveryBox(answerer);
        StopOnceAsked();
        QTest::mouseClick(d->findbutt, Qt::LeftButton);
    }

    void ExpectNothingLeft() {
        StopServer();
        EXPECT_EQ(LeftOpen(before, OpenDescriptors()), "") << "descriptors left open";
    }

    // A wait for the disk has a bound: one whose end never comes fails the test with what
    // it waited for, instead of hanging it.
    Watchdog watchdog{std::chrono::seconds(40)};
    WindowDriver d;
    TempDir dir;
    TempDir pages;
    std::optional<ScriptedServer> scripted;
    std::optional<NginxServer> nginx;
    std::map<int, std::string> before;
    bool stopped = false;
};

TEST_P(FaultMatrixTest, Scan) {
    const Fault& f = GetParam();
    PrepareScan({f.line});
    if (IsSkipped()) {
        return;
    }
    ModalAnswerer answerer;
    RunScan(answerer);
    EXPECT_EQ(d.Results(), std::vector<std::string>{f.line});
    EXPECT_EQ(d.Marks(), std::vector<std::string>{f.found ? "tick" : "cross"});
    ExpectOneOf(f.shown, Boxes(answerer.Seen()));
    std::cout << f.name << ": scan shows " << ::testing::PrintToString(Boxes(answerer.Seen()))
              << "\n";
    EXPECT_EQ(stopped, f.end == End::ByStop);
    ExpectIdle();
    EXPECT_EQ(d->Clue->Caption(), "");
    EXPECT_EQ(d->Clue2->Caption(), "");
    ExpectNothingLeft();
}

TEST_P(FaultMatrixTest, ScanWithErrorsSilenced) {
    const Fault& f = GetParam();
    // A refusal first, answered No: from then on errors are neither shown nor asked about.
    const std::string first = "127.0.0.9/first-error";
    PrepareScan({first, f.line});
    if (IsSkipped()) {
        return;
    }
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok).Press(QMessageBox::No);
    RunScan(answerer);
    EXPECT_EQ(d.Results(), (std::vector<std::string>{first, f.line}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", f.found ? "tick" : "cross"}));
    std::vector<Box> expected = {ErrorBox(10061, "Connection refused"), kAsked};
    expected.insert(expected.end(), f.shownWhenSilenced.begin(), f.shownWhenSilenced.end());
    EXPECT_EQ(Boxes(answerer.Seen()), expected);
    EXPECT_TRUE(UrlRec->QuietErrors);
    ExpectIdle();
    ExpectNothingLeft();
}

TEST_P(FaultMatrixTest, Download) {
    const Fault& f = GetParam();
    // One result line, focused, as a scan leaves it.
    d->ListBox1->Add(f.line, d->Ptick->Picture());
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    d->ListBox1->SetItemIndex(0);
    const std::string path = dir.Path("page.htm");
    before = OpenDescriptors();
    StartServer();
    if (IsSkipped()) {
        return;
    }
    ModalAnswerer answerer;
    answerer.Act(ChooseFile(path).act);
    AnswerEveryBox(answerer);
    StopOnceAsked();
    const auto start = std::chrono::steady_clock::now();
    watchdog.Enter("the download's end: the disk never told that it was done");
    d->Downloadfile1Click(d->Downloadfile1);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The file is put in place or given up on the disk's thread: what it leaves is there
    // once the disk is done, and its report, if any, is the next message.
    watchdog.Enter("the disk's word that it has written all it was given");
    rtl::WaitUntilDiskIdle();
    watchdog.Leave();
    Application->ProcessMessages();
    ASSERT_FALSE(answerer.Seen().empty());
    EXPECT_EQ(answerer.Seen()[0].objectName, "OpenDialog");
    // The chosen file, and nothing else: no new file left beside it.
    const QStringList left =
        QDir(QString::fromStdString(dir.Root()))
            .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System);
    EXPECT_EQ(left, f.saved ? QStringList{"page.htm"} : QStringList{});
    if (f.saved) {
        EXPECT_EQ(Difference(ReadFileBytes(path), f.sent()), "");
    }
    ExpectOneOf(f.shown, Boxes(answerer.Seen(), 1));
    std::cout << f.name << ": download shows "
              << ::testing::PrintToString(Boxes(answerer.Seen(), 1)) << "\n";
    EXPECT_EQ(stopped, f.end == End::ByStop);
    ExpectIdle();
    ExpectNothingLeft();
    RecordProperty("seconds", std::to_string(seconds));
    std::cout << f.name << ": download of " << f.sent().size() << " bytes took " << seconds
              << " s\n";
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrixTest, ::testing::ValuesIn(Faults()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
