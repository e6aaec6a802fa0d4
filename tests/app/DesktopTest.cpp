// The window on a desktop like a user's (an X server, a window manager, the accessibility
// bus), driven by keys that take the window system's road: after every dialog and box the
// main window has the keyboard again, and assistive technology is told what a screen reader
// must say.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTextBrowser>
#include <QWindow>
#include <functional>

#include "app/AboutBox.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/ListBox.h"
#include "support/AccessibleEventRecorder.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        Activate();
    }
    void Activate() {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    }
    static bool ActiveModal(const char* name) {
        QWidget* modal = QApplication::activeModalWidget();
        return modal != nullptr && modal->objectName() == QLatin1String(name) &&
               QApplication::activeWindow() == modal;
    }
    static std::string Focus() {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w->objectName().toStdString() : "(none)";
    }
    // A scan of three lines through the window, ended with the focus on its newest line.
    void ScanThreeLines() {
        d.Open(dir.Write("list.url", "127.0.0.2/a\r\n127.0.0.3/b\r\n127.0.0.2/c\r\n"));
        Activate();
        d.Type("needle");
        d.Scan();
        ASSERT_TRUE(WaitFor([] { return QApplication::focusWidget() != nullptr; }, 5000));
        ASSERT_EQ(Focus(), "ListBox1");
    }
    WindowDriver d;
    TempDir dir;
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer notFound{"127.0.0.3", testserver::Reply("only hay")};
};

TEST_F(DesktopTest, EveryBoxGivesTheKeyboardBackToTheMainWindow) {
    ScanThreeLines();
    // A command from the menus, run from the message loop as choosing it does.
    const auto choose = [this](QAction* item) {
        return [this, item]() {
            QMetaObject::invokeMethod(
                d.window(), [item] { item->trigger(); }, Qt::QueuedConnection);
            return true;
        };
    };
    const auto press = [](const char* key) {
        return [key](QWidget*) { return XKeys({"key", key}); };
    };
    // The Open dialog confirmed with Enter while its file name's completion list is open: the
    // toolkit ignores the window system's activation while the list is still open, so that
    // without the program's own return no window would have the keyboard.
    const std::string list = dir.Write("again.url", "127.0.0.2/a\r\n");
    dir.Write("again.url.old", "127.0.0.9/old\r\n");
    const auto inCompletionList = [&list](QWidget* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        const bool typed = XKeys({"type", QString::fromStdString(list)});
        EXPECT_TRUE(typed && name != nullptr && name->completer() != nullptr &&
                    WaitFor([name] { return name->completer()->popup()->isVisible(); }, 5000))
            << "the case needs the completion list open at Enter";
        return XKeys({"key", "Return"});
    };
    const struct {
        const char* box;
        std::function<bool()> open;
        std::function<bool(QWidget*)> close;  // typed once it has the keyboard
        const char* focus;                    // where the keys go afterwards
    } cases[] = {
        {"the save dialog, Esc",
         [] {
             return XKeys({"key", "ctrl+s"});
         },
         press("Escape"), "ListBox1"},
        {"the About box, Enter", choose(d->About1), press("Return"), "ListBox1"},
        {"a message box, Enter", choose(d->SaveSelected1), press("Return"), "ListBox1"},
        {"the Open dialog confirmed in its completion list",
         [] {
             return XKeys({"key", "ctrl+o"});
         },
         inCompletionList, "SearchText"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // The answerer also closes a box that the keys leave open, so nothing hangs.
        ModalAnswerer answerer;
        bool typed = false;
        answerer.Act([&](QWidget* box) {
            EXPECT_TRUE(WaitFor([box] { return QApplication::activeWindow() == box; }, 5000))
                << "the box does not have the keyboard";
            typed = c.close(box);
        });
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(WaitFor([&] { return answerer.Pending() == 0u && typed; }, 15000))
            << "it did not come up";
        ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 10000))
            << "it did not close";
        EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000))
            << "the main window is not active again";
        EXPECT_EQ(Focus(), c.focus) << "the focus is back where it was";
    }
    // The help is a window of its own, not a box; it opens the program's own help file.
    SetHelpEngine([](QWidget*, const std::string&, unsigned, unsigned long context) {
        return THelpViewer::Instance().ShowContext(TARVOLIN_HELP_FILE, static_cast<int>(context));
    });
    const ModalAnswerer noBox;  // a box about the help would be closed, and fail the test
    THelpViewer& help = THelpViewer::Instance();
    const std::string focusBefore = Focus();
    ASSERT_TRUE(XKeys({"key", "F1"}));
    ASSERT_TRUE(WaitFor([&help] { return QApplication::activeWindow() == &help; }, 5000));
    ASSERT_TRUE(XKeys({"key", "Escape"}));
    ASSERT_TRUE(WaitFor([&help] { return !help.isVisible(); }, 5000));
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000))
        << "the main window is not active again after the help";
    EXPECT_EQ(Focus(), focusBefore);
    SetHelpEngine(nullptr);
}

TEST_F(DesktopTest, AScreenReaderIsToldOfTheBusyWindowAndOfTheLineTheScanEndsOn) {
    AccessibleEventRecorder r;
    ScanThreeLines();
    const auto busy = [&](bool value) {
        return r.Find([value](const HeardEvent& t) { return t.busyChanged && t.busy == value; });
    };
    ASSERT_LT(busy(true), r.heard.size()) << "the busy state was not told";
    ASSERT_LT(busy(false), r.heard.size()) << "the end of the busy state was not told";
    EXPECT_LT(busy(true), busy(false));
    const auto lineTold = [&] {
        return r.Find(
                   [](const HeardEvent& t) {
                       return t.type == QAccessible::Focus && t.role == QAccessible::ListItem &&
                              t.name == "127.0.0.2/c";
                   },
                   busy(false)) < r.heard.size();
    };
    EXPECT_TRUE(WaitFor(lineTold, 3000)) << "the line with the focus was not told";
}

// Counts the focus leaving a native window, seen before any filter of the program's own:
// the application's filters are asked before the window's, the newest first.
class FocusOutCount : public QObject {
  public:
    explicit FocusOutCount(QWindow* window) : window_(window) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~FocusOutCount() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        count += watched == window_ && event->type() == QEvent::FocusOut ? 1 : 0;
        return false;
    }
    int count = 0;

  private:
    QPointer<QWindow> window_;
};

// Opened from the keyboard, the pop-up menu is all a screen reader hears: its first item,
// and no word of the window it opened from, which stays the active one.
TEST_F(DesktopTest, TheResultMenuOpensWithoutTheWindowToldAsActivated) {
    ScanThreeLines();
    FocusOutCount focusOut(d->windowHandle());
    AccessibleEventRecorder r;
    ASSERT_TRUE(XKeys({"key", "shift+F10"}));
    ASSERT_TRUE(WaitFor([&] { return d->PopResult->isVisible() && focusOut.count > 0; }, 5000))
        << "the menu did not open, or the window's focus did not go to it";
    QCoreApplication::processEvents();
    EXPECT_LT(r.Find([](const HeardEvent& t) {
        return t.type == QAccessible::Focus && t.role == QAccessible::MenuItem &&
               t.name == "Launch Browser";
    }),
              r.heard.size())
        << "the menu's first item was not told";
    EXPECT_EQ(r.Find([](const HeardEvent& t) {
        return t.type == QAccessible::StateChanged && t.activeChanged &&
               t.role == QAccessible::Window;
    }),
              r.heard.size())
        << "the main window was told as activated while its menu opened";
    d->PopResult->close();
}

// The same for a pop-up menu of the toolkit's own, in another window: the help text's menu.
TEST_F(DesktopTest, TheHelpTextsMenuOpensWithoutTheHelpToldAsActivated) {
    THelpViewer& viewer = THelpViewer::Instance();
    ASSERT_TRUE(viewer.ShowContext(TARVOLIN_HELP_FILE, 0));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    auto* text = viewer.findChild<QTextBrowser*>("HelpText");
    ASSERT_TRUE(WaitFor([text] { return text->hasFocus(); }, 3000));
    FocusOutCount focusOut(viewer.windowHandle());
    AccessibleEventRecorder r;
    ASSERT_TRUE(XKeys({"key", "Menu"}));
    ASSERT_TRUE(WaitFor(
        [&] { return QApplication::activePopupWidget() != nullptr && focusOut.count > 0; }, 5000))
        << "the menu did not open, or the window's focus did not go to it";
    QCoreApplication::processEvents();
    EXPECT_EQ(r.Find([](const HeardEvent& t) {
        return t.type == QAccessible::StateChanged && t.activeChanged &&
               t.role == QAccessible::Window;
    }),
              r.heard.size())
        << "the help was told as activated while its menu opened";
    QApplication::activePopupWidget()->close();
    viewer.close();
}

TEST_F(DesktopTest, AScreenReaderIsToldOfTheSelectedLinkAndOfTheNewTopic) {
    AccessibleEventRecorder r;
    THelpViewer& viewer = THelpViewer::Instance();
    ASSERT_TRUE(viewer.ShowContext(TARVOLIN_HELP_FILE, 0));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&viewer));
    auto* text = viewer.findChild<QTextBrowser*>("HelpText");
    ASSERT_TRUE(WaitFor([text] { return text->hasFocus(); }, 3000));
    ASSERT_TRUE(XKeys({"key", "Tab"}));
    const auto link = [&] {
        return r.Find([](const HeardEvent& t) {
            return t.type == QAccessible::Focus && t.role == QAccessible::Link &&
                   t.name == "The URL list file";
        });
    };
    ASSERT_TRUE(WaitFor([&] { return link() < r.heard.size(); }, 3000)) << "no link was told";
    ASSERT_TRUE(XKeys({"key", "Return"}));
    const auto topic = [&] {
        return r.Find(
            [](const HeardEvent& t) {
                return t.type == QAccessible::Focus && t.role == QAccessible::Document &&
                       t.name == "The URL list file";
            },
            link());
    };
    EXPECT_TRUE(WaitFor([&] { return topic() < r.heard.size(); }, 3000))
        << "the new topic's title was not told";
    EXPECT_EQ(viewer.CurrentContext(), 1);
    viewer.close();
}

}  // namespace
