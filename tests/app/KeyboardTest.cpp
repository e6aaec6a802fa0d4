// The main window from the keyboard: Enter in the search text, the tab chain, the desktop's
// usual shortcuts beside the menu's own, and where the focus goes when a command or a scan
// ends: always onto a control in view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/help/HelpEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

class KeyboardTest : public ::testing::Test {
  protected:
    void SetUp() override { Activate(); }
    void TearDown() override { SetHelpEngine(nullptr); }
    // The keys go to the active window: after a dialog the main window is made active again.
    void Activate() {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    }
    void OpenList(const std::string& bytes) {
        d.Open(dir.Write("list.url", bytes));
        Activate();
    }
    // Where Tab takes the focus, `presses` times from the widget that has it. The focus
    // never goes where it cannot be seen.
    std::vector<std::string> Tabs(int presses) {
        std::vector<std::string> visited;
        for (int i = 0; i < presses; ++i) {
            QWidget* from = QApplication::focusWidget();
            QTest::keyClick(from != nullptr ? from : d.window(), Qt::Key_Tab);
            QWidget* to = QApplication::focusWidget();
            visited.push_back(to != nullptr ? to->objectName().toStdString() : "(none)");
            EXPECT_TRUE(to != nullptr && to->isVisible()) << visited.back() << " is not in view";
        }
        return visited;
    }
    // A scan of the lines, typed and started from the keyboard as a user does.
    void ScanFromTheKeyboard(const std::string& lines) {
        OpenList(lines);
        QTest::keyClicks(d->SearchText, "needle");
        QTest::keyClick(d->SearchText, Qt::Key_Return);
    }
    // Where the focus is, by name; "(none)" when nothing has it.
    static std::string Focus() {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w->objectName().toStdString() : "(none)";
    }
    // Whether the result list has the focus on a line that its view shows.
    ::testing::AssertionResult FocusOnALineInView() {
        if (QApplication::focusWidget() != d->ListBox1) {
            return ::testing::AssertionFailure() << "the focus is on " << Focus();
        }
        const int line = d->ListBox1->ItemIndex();
        if (line < 0) {
            return ::testing::AssertionFailure() << "no line has the focus";
        }
        const QRect at = d->ListBox1->visualRect(d->ListBox1->model()->index(line, 0));
        if (!d->ListBox1->viewport()->rect().contains(at)) {
            return ::testing::AssertionFailure() << "line " << line << " is out of view";
        }
        return ::testing::AssertionSuccess() << "line " << line;
    }
    WindowDriver d;
    TempDir dir;
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
};

std::string Lines(const std::string& prefix, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        lines += prefix + std::to_string(i) + "\r\n";
    }
    return lines;
}

TEST_F(KeyboardTest, EnterInTheSearchTextStartsTheScan) {
    OpenList("127.0.0.2/\r\n127.0.0.2/other\r\n");
    d->SearchText->setFocus();
    QTest::keyClicks(d->SearchText, "needle");
    ASSERT_TRUE(d->findbutt->isEnabled());
    QTest::keyClick(d->SearchText, Qt::Key_Return);
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.2/", "127.0.0.2/other"}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "tick"}));
    EXPECT_EQ(found.Accepted(), 2u);
    EXPECT_TRUE(d->ListBox1->isVisible());
    EXPECT_FALSE(d->findbutt->isEnabled()) << "the idle look after the scan";
}

TEST_F(KeyboardTest, EnterDoesNothingWhileTheFindButtonIsDisabled) {
    OpenList("127.0.0.2/\r\n");
    // After Open the search text is empty and can be typed, the find button disabled.
    ASSERT_TRUE(d->SearchText->isEnabled());
    ASSERT_FALSE(d->findbutt->isEnabled());
    d->SearchText->setFocus();
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QTest::keyClick(d->SearchText, key);
    }
    QTest::qWait(50);
    EXPECT_TRUE(d.Results().empty());
    EXPECT_FALSE(d->ListBox1->isVisible());
    EXPECT_EQ(found.Accepted(), 0u);
}

TEST_F(KeyboardTest, TabReachesTheUrlListOnlyWhileItIsInView) {
    OpenList("127.0.0.2/\r\n");
    d->SearchText->setFocus();
    const std::vector<std::string> open = Tabs(4);
    EXPECT_NE(std::find(open.begin(), open.end(), "FileBox"), open.end())
        << "the URL list in view takes the focus: " << testing::PrintToString(open);

    // Scanning puts the results over the list: Tab never lands on the hidden list,
    // during the scan nor after it.
    d->FileBox->setFocus();
    d.Type("needle");
    std::vector<std::string> duringScan;
    QTimer::singleShot(0, d.window(), [&]() {
        if (d->Stop->isVisible()) {
            duringScan = Tabs(4);
        }
    });
    d.Scan();
    EXPECT_FALSE(d->FileBox->hasFocus()) << "the covered list gave up the focus";
    const std::vector<std::string> after = Tabs(6);
    ASSERT_FALSE(duringScan.empty());
    for (const auto& visited : {duringScan, after}) {
        SCOPED_TRACE(testing::PrintToString(visited));
        EXPECT_EQ(std::find(visited.begin(), visited.end(), "FileBox"), visited.end());
    }
    EXPECT_NE(std::find(after.begin(), after.end(), "ListBox1"), after.end());

    // A keep command shows the list again, and Tab reaches it again.
    d->LookBusyFinished(d.window());
    d->SaveTrue1->trigger();
    Activate();
    d->SearchText->setFocus();
    const std::vector<std::string> kept = Tabs(4);
    EXPECT_NE(std::find(kept.begin(), kept.end(), "FileBox"), kept.end());
}

TEST_F(KeyboardTest, PanelsTakeNoFocusAndTheFirstTabStopIsTheSearchBox) {
    EXPECT_EQ(Focus(), "ClientArea") << "at start only the client area takes the keys";
    OpenList("127.0.0.2/\r\n");
    d->focusWidget()->clearFocus();
    QTest::keyClick(d.window(), Qt::Key_Tab);
    EXPECT_EQ(Focus(), "SearchText");
    // The status bar and its clue panels too are in view (Options > Show Clues).
    d->ShowClues1->trigger();
    ASSERT_TRUE(d->Clue->isVisible());
    // Round the whole tab chain: no panel is a stop on it.
    for (const std::string& stop : Tabs(12)) {
        EXPECT_EQ(d->findChild<TPanel*>(QString::fromStdString(stop)), nullptr)
            << "Tab stopped on the panel " << stop;
    }
    // A panel clicked while the search box has the keys leaves them there.
    d->SearchText->setFocus();
    d->SearchText->clear();
    int typed = 0;
    for (TPanel* panel : d->findChildren<TPanel*>()) {
        if (!panel->isVisible()) {
            continue;
        }
        SCOPED_TRACE(panel->objectName().toStdString());
        QTest::mouseClick(panel, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
        ++typed;
        EXPECT_EQ(Focus(), "SearchText");
        EXPECT_EQ(d->SearchText->text(), QString(typed, QLatin1Char('x')))
            << "the key did not land in the search box";
    }
    EXPECT_GE(typed, 4) << "the panels were not in view";
}

TEST_F(KeyboardTest, KeepLeavesTheFocusOnTheSearchBoxNotOnTheHiddenResults) {
    const std::vector<std::pair<std::string, std::function<void()>>> keeps = {
        {"Keep True from the menu", [this] { d->SaveTrue1->trigger(); }},
        {"Keep False from the menu", [this] { d->SaveFalse1->trigger(); }},
        {"Keep True from the tool bar", [this] { d->SpeedTrue->click(); }},
        {"Keep Selected from the menu", [this] {
             d->ListBox1->SetSelected(0, true);
             d->SaveSelected1->trigger();
         }}};
    ScanFromTheKeyboard(Lines("127.0.0.2/", 3));
    for (const auto& [name, keep] : keeps) {
        SCOPED_TRACE(name);
        // The idle look of a scan's end, with the focus on a result line.
        d->LookBusy(d.window());
        d->LookBusyFinished(d.window());
        ASSERT_TRUE(FocusOnALineInView());
        keep();
        EXPECT_FALSE(d->ListBox1->isVisible());
        EXPECT_EQ(Focus(), "SearchText");
    }
}

TEST_F(KeyboardTest, StopLeavesTheFocusOnAResultLineInView) {
    ScriptedServer silent{"127.0.0.4", testserver::Silent()};
    OpenList("127.0.0.2/a\r\n127.0.0.4/slow\r\n127.0.0.2/b\r\n");
    QTest::keyClicks(d->SearchText, "needle");
    std::string duringScan;
    std::string afterStop;
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() {
            duringScan = Focus();
            QTest::keyClick(d.window(), Qt::Key_Escape);
            afterStop = Focus();
        });
    QTest::keyClick(d->SearchText, Qt::Key_Return);
    EXPECT_EQ(duringScan, "Stop") << "the scan's one control in view";
    EXPECT_EQ(afterStop, "ListBox1");
    EXPECT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.2/a", "127.0.0.4/slow"}));
    EXPECT_TRUE(FocusOnALineInView());
}

TEST_F(KeyboardTest, AScanEndsWithTheFocusOnItsNewestLineInView) {
    // More lines than the view shows: the view follows the newest.
    ScanFromTheKeyboard(Lines("127.0.0.2/", 30));
    ASSERT_EQ(d.Results().size(), 30u);
    EXPECT_TRUE(FocusOnALineInView());
    EXPECT_EQ(d->ListBox1->ItemIndex(), 29);
    EXPECT_EQ(d->ListBox1->SelCount(), 0) << "the focus selects nothing";
}

TEST_F(KeyboardTest, DownloadLeavesTheFocusOnItsLine) {
    ScanFromTheKeyboard(Lines("127.0.0.2/", 3));
    QTest::keyClick(d->ListBox1, Qt::Key_Up);
    ASSERT_EQ(d->ListBox1->ItemIndex(), 1);
    {
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(dir.Path("page.htm")).act);
        // Bounded: a download whose disk never tells its end fails here and says so.
        Watchdog watchdog(std::chrono::seconds(40));
        const Watchdog::Step step(watchdog,
                                  "the download's end: the disk never told that it was done");
        d->Downloadfile1->trigger();
        ASSERT_EQ(answerer.Pending(), 0u);
    }
    EXPECT_EQ(ReadFileBytes(dir.Path("page.htm")), "a needle in a page");
    ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }, 2000));
    EXPECT_TRUE(FocusOnALineInView());
    EXPECT_EQ(d->ListBox1->ItemIndex(), 1);
}

TEST_F(KeyboardTest, ShiftF10OpensTheResultMenuAtTheFocusedLine) {
    ScanFromTheKeyboard(Lines("127.0.0.2/", 3));
    ASSERT_TRUE(FocusOnALineInView());
    QTest::keyClick(d->ListBox1, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(WaitFor([this] { return d->PopResult->isVisible(); }, 2000));
    EXPECT_EQ(d->PopResult->activeAction(), d->LaunchBrowser1)
        << "opened from the keyboard, the menu starts on its first item";
    const QRect line = d->ListBox1->visualRect(d->ListBox1->currentIndex());
    const QPoint at = d->ListBox1->viewport()->mapToGlobal(line.center());
    EXPECT_EQ(d->PopResult->pos(), at) << "the menu opens at the focused line";
    d->PopResult->close();
}

TEST_F(KeyboardTest, TheFocusedResultLineShowsItsFocusRing) {
    ScanFromTheKeyboard(Lines("127.0.0.2/", 3));
    ASSERT_TRUE(FocusOnALineInView());
    const int focused = d->ListBox1->ItemIndex();
    const QImage shot = d->ListBox1->viewport()->grab().toImage();
    const QColor base = d->ListBox1->palette().color(QPalette::Active, QPalette::Base);
    // The left edge of a line is its background until the picture starts, two pixels in:
    // only a ring tells it apart.
    const auto ringed = [&](int row) {
        const QRect r = d->ListBox1->visualRect(d->ListBox1->model()->index(row, 0));
        for (int y = r.top(); y <= r.bottom(); ++y) {
            if (shot.pixelColor(r.left(), y) != base) {
                return true;
            }
        }
        return false;
    };
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(ringed(row), row == focused);
    }
}

TEST_F(KeyboardTest, StandardShortcutsRunTheMenuCommands) {
    {
        ModalAnswerer answerer;
        answerer.Act(CancelDialog().act);
        QTest::keyClick(d.window(), Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(answerer.Seen().size(), 1u) << "Ctrl+O";
        EXPECT_EQ(answerer.Seen()[0].objectName, "OpenDialog");
    }
    Activate();
    {
        ModalAnswerer answerer;
        answerer.Act(CancelDialog().act);
        QTest::keyClick(d.window(), Qt::Key_S, Qt::ControlModifier);
        ASSERT_EQ(answerer.Seen().size(), 1u) << "Ctrl+S";
        EXPECT_EQ(answerer.Seen()[0].objectName, "SaveDialog");
    }
    Activate();
    int helps = 0;
    SetHelpEngine(
        [&helps](QWidget*, const std::string& file, unsigned command, unsigned long data) {
            helps += file == "TARVOLIN.HLP" && command == HELP_CONTEXT && data == 0;
            return true;
        });
    QTest::keyClick(d.window(), Qt::Key_F1);
    EXPECT_EQ(helps, 1) << "F1";

    // The menu keeps its captions and shows Alt+X as the Exit key.
    EXPECT_EQ(d->ExitItem->text(), "E&xit");
    EXPECT_EQ(d->ExitItem->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    QTest::keyClick(d.window(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(d->isVisible()) << "Ctrl+Q";
    EXPECT_TRUE(Application->Terminated());
}

}  // namespace
