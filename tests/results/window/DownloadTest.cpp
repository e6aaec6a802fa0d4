// The download of one result's page into a file, through the window and the real dialog.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "check/UrlRec.h"
#include "net/Sockets.h"
#include "platform/rtl/DiskWriter.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "results/WorkGuard.h"
#include "support/RandomPage.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using namespace std::chrono_literals;
using testserver::ScriptedServer;

class DownloadTest : public ::testing::Test {
  protected:
    // One result line, focused, as a scan leaves it.
    void Result(const std::string& line) {
        d->ListBox1->Add(line, d->Ptick->Picture());
        d->LookBusy(d.window());
        d->LookBusyFinished(d.window());
        d->ListBox1->SetItemIndex(d->ListBox1->Count() - 1);
    }
    // Downloads the focused line into `path`; returns what the user was shown.
    std::vector<SeenBox> Download(const std::string& path, ModalAnswerer::Answer more = {}) {
        ModalAnswerer answerer;
        answerer.Act([this, path](QWidget* w) {
            clue2WhileOpen = d->Clue2->Caption().toStdString();
            ChooseFile(path).act(w);
        });
        if (more.act || more.button != QMessageBox::NoButton) {
            answerer.Act(more.act ? more.act : [b = more.button](QWidget* w) {
                qobject_cast<QMessageBox*>(w)->button(b)->click();
            });
        }
        {
            const Watchdog::Step step(watchdog, "the end of the download into " + path +
                                                    ": the disk never told that it was done");
            d->Downloadfile1Click(d->DownloadFile2);
        }
        return answerer.Seen();
    }
    void ExpectIdle() {
        EXPECT_FALSE(d->Stop->isVisible());
        EXPECT_TRUE(d->ListBox1->isEnabled());
        EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
        EXPECT_FALSE(UrlRec->Downloading);
        EXPECT_FALSE(UrlRec->DownloadFile.IsOpen());
        EXPECT_EQ(d->Sockets1->SocketHandle, -1);
        EXPECT_FALSE(WorkGuard::UnderWay());
    }
    // The download of AnyExceptionLeavesTheWindowIdleAndTheFileClosed: whether it caught
    // the throw and left what the user should see.
    bool DownloadThatThrows(const bool& thrown) {
        const std::string path = dir.Path("page.htm");
        ModalAnswerer::Answer ok;
        ok.button = QMessageBox::Ok;
        std::vector<SeenBox> seen;
        try {
            seen = Download(path, ok);
        } catch (...) {
            ADD_FAILURE() << "the exception left the download";
            return false;
        }
        EXPECT_TRUE(thrown);
        EXPECT_EQ(seen.size(), 2u);
        if (seen.size() == 2u) {
            EXPECT_EQ(seen[1].text.toStdString(), "Problem downloading " + path);
        }
        ExpectIdle();
        return !::testing::Test::HasFailure();
    }
    // Every wait for the disk has a bound: one whose end never comes fails the test with
    // what it waited for, instead of hanging it.
    Watchdog watchdog{std::chrono::seconds(40)};
    WindowDriver d;
    TempDir dir;
    std::string clue2WhileOpen;
};

TEST_F(DownloadTest, TheFileHoldsExactlyTheBytesSentHoweverTheyAreChunked) {
    const std::string page = RandomPage(600, 1);
    struct Case {
        const char* name;
        testserver::Script script;
    };
    const Case cases[] = {
        {"in one piece", testserver::Reply(page)},
        {"byte by byte", testserver::Pieces(page, 1, 0ms)},
        {"in pieces of 100 with pauses", testserver::Pieces(page, 100, 20ms)},
        {"in pieces of 256", testserver::Pieces(page, 256, 10ms)},
    };
    Result("127.0.0.2/page.html, a title");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server("127.0.0.2", c.script);
        const std::string path = dir.Path("page.htm");
        Download(path);
        ASSERT_TRUE(server.WaitAccepted(1));
        EXPECT_EQ(server.Requests().at(0), "GET /page.html\r\n");
        // Every byte, the last ones too: the close comes only after them.
        EXPECT_EQ(ReadFileBytes(path), page);
        ExpectIdle();
        EXPECT_EQ(clue2WhileOpen, "127.0.0.2/page.html, a title");
    }
}

TEST_F(DownloadTest, FiveMebibytesArriveByteForByte) {
    const std::string page = RandomPage(5 << 20, 2);
    ScriptedServer server("127.0.0.3", testserver::Reply(page));
    Result("127.0.0.3/big");
    const std::string path = dir.Path("big.htm");
    Download(path);
    EXPECT_TRUE(ReadFileBytes(path) == page) << "size " << ReadFileBytes(path).size();
    ExpectIdle();
}

TEST_F(DownloadTest, AnExistingFileIsReplaced) {
    ScriptedServer server("127.0.0.2", testserver::Reply("new"));
    Result("127.0.0.2/");
    // Much longer than the reply, so that a file opened without being emptied would keep 9997 old
    // bytes after "new".
    const std::string path = dir.Write("old.htm", std::string(10000, 'o'));
    Download(path);
    EXPECT_EQ(ReadFileBytes(path), "new");
}

TEST_F(DownloadTest, CancellingTheDialogDownloadsNothing) {
    ScriptedServer server("127.0.0.2", testserver::Reply("page"));
    Result("127.0.0.2/");
    ModalAnswerer answerer;
    answerer.Act(CancelDialog().act);
    d->Downloadfile1Click(d->Downloadfile1);
    EXPECT_EQ(answerer.Pending(), 0u);
    // Hidden files too: a new file beside the chosen one has a hidden name.
    EXPECT_TRUE(
        QDir(QString::fromStdString(dir.Root()))
            .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
    EXPECT_EQ(server.Accepted(), 0u);
    EXPECT_EQ(d->Clue2->Caption(), "127.0.0.2/") << "the line stays in the clue";
    ExpectIdle();
}

TEST_F(DownloadTest, StopLeavesTheBytesSoFarInAClosedFile) {
    testserver::Script script;
    script.chunks.push_back({0ms, "first part;"});
    script.end = testserver::Script::End::StaySilent;
    ScriptedServer server("127.0.0.4", script);
    Result("127.0.0.4/");
    const std::string path = dir.Path("part.htm");
    QTimer* stopper = new QTimer(d.window());
    QObject::connect(stopper, &QTimer::timeout, [this, stopper]() {
        if (d->Stop->isVisible() && d->Clue->Caption() == "Got it") {
            stopper->stop();
            d->Stop->click();
        }
    });
    stopper->start(5);
    Download(path);
    // The window is free at once; the file takes its place when the disk has it all.
    watchdog.Enter("the disk's word that it has written all it was given");
    rtl::WaitUntilDiskIdle();
    watchdog.Leave();
    EXPECT_EQ(ReadFileBytes(path), "first part;");
    ExpectIdle();
    EXPECT_TRUE(server.WaitClosedByClient(1));
}

TEST_F(DownloadTest, AFileThatCannotBeMadeIsReportedAndNothingIsFetched) {
    ScriptedServer server("127.0.0.2", testserver::Reply("page"));
    Result("127.0.0.2/");
    const std::string path = dir.Path("no/such/folder/page.htm");
    ModalAnswerer::Answer ok;
    ok.button = QMessageBox::Ok;
    const std::vector<SeenBox> seen = Download(path, ok);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text.toStdString(),
              "Problem downloading " + path + ": No such file or directory");
    EXPECT_EQ(seen[1].buttons, QStringList{"OK"});
    EXPECT_EQ(server.Accepted(), 0u);
    ExpectIdle();
}

// Every write to /dev/full fails as a full disk does, once the file's buffer goes out: a
// long reply is refused while it arrives, a short one only when the file is closed.
TEST_F(DownloadTest, AFileThatTakesNoMoreEndsTheDownloadWithOneMessage) {
    struct Case {
        const char* name;
        std::size_t replySize;
        bool refusedWhileArriving;
    };
    const Case cases[] = {
        {"the writes fail", 200000, true},
        {"only the close fails", 100, false},
    };
    Result("127.0.0.3/");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server("127.0.0.3", testserver::Reply(RandomPage(c.replySize, 3)));
        ModalAnswerer::Answer ok;
        ok.button = QMessageBox::Ok;
        const std::vector<SeenBox> seen = Download("/dev/full", ok);
        QTest::qWait(100);
        ASSERT_EQ(seen.size(), 2u) << "the dialog, then one message";
        EXPECT_EQ(seen[1].text, "Problem downloading /dev/full: No space left on device");
        EXPECT_EQ(UrlRec->SessionState(), kSessionFinished);
        ExpectIdle();
        if (c.refusedWhileArriving) {
            EXPECT_TRUE(server.WaitClosedByClient(1))
                << "the session was closed, not read to its end";
        }
    }
}

TEST_F(DownloadTest, AnEmptyResultListGivesAMessageAndNoDialog) {
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok);
    d->Downloadfile1Click(d->Downloadfile1);
    // The single box is the message, which also shows that no file dialog came before it.
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].objectName, "ShowMessage");
    EXPECT_FALSE(answerer.Seen()[0].text.isEmpty());
}

TEST_F(DownloadTest, AfterADownloadOpenOffersTheUrlFilterAndTheDownloadsName) {
    ScriptedServer server("127.0.0.2", testserver::Reply("page"));
    Result("127.0.0.2/");
    QStringList downloadFilters;
    const std::string path = dir.Path("saved.htm");
    {
        ModalAnswerer answerer;
        answerer.Act([&](QWidget* w) {
            downloadFilters = qobject_cast<QFileDialog*>(w)->nameFilters();
            EXPECT_TRUE(qobject_cast<QFileDialog*>(w)
                            ->findChild<QLineEdit*>("fileNameEdit")
                            ->text()
                            .isEmpty())
                << "the download starts from an empty name";
            ChooseFile(path).act(w);
        });
        const Watchdog::Step step(watchdog, "the end of the download into " + path +
                                                ": the disk never told that it was done");
        d->Downloadfile1Click(d->DownloadFile2);
    }
    EXPECT_EQ(downloadFilters, (QStringList{"HTML files (*.htm)", "All Files (*.*)"}));
    QStringList openFilters;
    QStringList proposed;
    ModalAnswerer answerer;
    answerer.Act([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        openFilters = dialog->nameFilters();
        proposed = dialog->selectedFiles();
        dialog->reject();
    });
    d->OpenItemClick(d->OpenBtn);
    EXPECT_EQ(openFilters, (QStringList{"URL files (*.url)", "All Files (*.*)"}));
    EXPECT_EQ(proposed, QStringList{QString::fromStdString(path)});
}

// The user watches a download and Stop ends it: it is not cut after the ten time-outs
// that bound a check in a scan.
TEST_F(DownloadTest, ALongDownloadIsNotCutAfterTenTimeOuts) {
    const std::string page = RandomPage(2400 * 200, 4);
    ScriptedServer server("127.0.0.5", testserver::Pieces(page, 200, 5ms));  // 12 s at least
    Result("127.0.0.5/stream");
    d->Sockets1->Timeout = 1;
    const std::string path = dir.Path("long.htm");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<SeenBox> seen = Download(path);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(11));
    EXPECT_EQ(seen.size(), 1u) << "the dialog, and no question";
    EXPECT_TRUE(ReadFileBytes(path) == page) << "size " << ReadFileBytes(path).size();
    ExpectIdle();
}

// Whatever is thrown while the download runs, of any type, the window goes idle and the
// file is closed. The throw comes from the busy look, as the download puts it on. Qt
// itself keeps a little of what such a throw unwinds through, so this runs in a child
// whose exit the leak checker does not judge.
TEST_F(DownloadTest, AnyExceptionLeavesTheWindowIdleAndTheFileClosed) {
    PrepareExitTest();
    EXPECT_EXIT(
        {
            // Here, in the child: the test runs afresh there, up to this point.
            ScriptedServer server("127.0.0.2", testserver::Reply("page"));
            Result("127.0.0.2/");
            bool thrown = false;
            QObject::connect(d->ResultMenu->menuAction(), &QAction::changed, d.window(),
                             [&thrown]() {
                                 if (UrlRec->Downloading && !thrown) {
                                     thrown = true;
                                     throw 42;  // no std::exception
                                 }
                             });
            const bool shown = DownloadThatThrows(thrown);
            dir.Remove();  // the child's own folder: no destructor runs past _Exit
            std::_Exit(shown ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
