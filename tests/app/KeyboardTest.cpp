// The main window from the keyboard: Enter in the search text, the tab chain, and the
// desktop's usual shortcuts beside the menu's own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/help/HelpEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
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
    WindowDriver d;
    TempDir dir;
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
};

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
