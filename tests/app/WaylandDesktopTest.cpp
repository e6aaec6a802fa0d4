// The window on a Wayland desktop (weston), driven by keys through the compositor's seat as a
// user types them: a box stays with the window it belongs to, so that after the window
// switcher or a click on the main window its keys still reach it and the work behind it goes
// on; F1 brings the help from behind the window; the clipboard holds what
// Copy put there, as another program reads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

#include "app/AboutBox.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/ListBox.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

// How the user puts the main window over a box: the window switcher (Super+Tab), or a click on
// the main window. The window fills the screen (see SetUp), so that one of the screen's two
// lower corners is the window's, wherever the compositor put the box.
enum class Switch { Switcher, Click };

void SwitchToTheMainWindow(Switch how) {
    if (how == Switch::Switcher) {
        XKeys({"key", "super+Tab"});
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    for (const int x : {screen.left() + 3, screen.right() - 3}) {
        XKeys(
            {"mousemove", QString::number(x), QString::number(screen.bottom() - 3), "click", "1"});
    }
}

// Answers the boxes as a user who has just switched windows: for each box that comes up, the
// switch, then the box's keys. Notes whether they closed the box; one they leave open is
// closed here, so that the work behind it goes on.
class AnswerAfterSwitch {
  public:
    struct Step {
        Switch how;
        QStringList keys;
    };
    explicit AnswerAfterSwitch(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    std::vector<std::string> notes;
    std::size_t Pending() const { return steps_.size() - next_; }

  private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (busy_ || box == nullptr || !box->isVisible() || box == last_ ||
            next_ == steps_.size()) {
            return;
        }
        busy_ = true;
        last_ = box;
        const Step step = steps_[next_++];
        const std::string name = box->objectName().toStdString();
        if (!WaitFor([box] { return QApplication::activeWindow() == box; }, 5000)) {
            notes.push_back(name + ": does not have the keyboard");
        }
        // The compositor takes the input in the order given: the switch is done before the
        // answer arrives.
        SwitchToTheMainWindow(step.how);
        XKeys(step.keys);
        if (WaitFor([box] { return !box->isVisible(); }, 4000)) {
            notes.push_back(name + ": closed by its keys");
        } else {
            notes.push_back(name + ": the keys did not reach it");
            if (auto* dialog = qobject_cast<QDialog*>(box)) {
                dialog->reject();
            }
        }
        busy_ = false;
    }
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    QTimer timer_;
    QPointer<QWidget> last_;
    bool busy_ = false;
};

// A menu item from the keyboard: the menu's keys held down until the menu is shown, as a
// user's are (weston closes a menu whose keys were let go before it was shown), then the
// item's key.
bool ChooseFromMenu(const QString& menuKey, const QString& itemKey) {
    if (!XKeys({"keydown", menuKey})) {
        return false;
    }
    const bool shown = WaitFor(
        [] {
            QWidget* menu = QApplication::activePopupWidget();
            return menu != nullptr && menu->windowHandle() != nullptr &&
                   menu->windowHandle()->isExposed();
        },
        5000);
    return XKeys({"keyup", menuKey}) && shown && XKeys({"key", itemKey});
}

class WaylandDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Where weston, its X11 backend or Qt's Wayland plugin is missing, the desktop says so.
        const QString noDesktop = qEnvironmentVariable("TARVOLIN_DESKTOP_MISSING");
        if (!noDesktop.isEmpty()) {
            GTEST_SKIP() << noDesktop.toStdString();
        }
        if (QGuiApplication::platformName() != QLatin1String("wayland")) {
            GTEST_SKIP() << "not on a Wayland desktop ("
                         << QGuiApplication::platformName().toStdString() << ")";
        }
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // The compositor gives a window that comes up the keyboard (Qt cannot ask for it on
        // Wayland: qWaitForWindowActive waits only for the window to be shown).
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000));
        d->showMaximized();
        const QSize screen = QGuiApplication::primaryScreen()->availableSize();
        ASSERT_TRUE(WaitFor([this, screen] { return d->width() >= screen.width() * 9 / 10; }, 5000))
            << "the window does not fill the screen";
    }

    WindowDriver d;
    TempDir dir;
};

TEST_F(WaylandDesktopTest, AfterAWindowSwitchTheKeysOfTheScansBoxesStillReachThemAndItGoesOn) {
    const ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    d.Open(dir.Write("list.url", "127.0.0.2/a\r\n127.0.0.9/refused\r\n127.0.0.2/c\r\n"));
    d.Type("needle");
    const ModalAnswerer stuck;  // closes a box left open, and fails the test
    // The error, after a click on the main window; then the question whether to go on
    // reporting errors, after the window switcher: Enter answers Yes.
    AnswerAfterSwitch answerer(
        {{Switch::Click, {"key", "Return"}}, {Switch::Switcher, {"key", "Return"}}});
    d.Scan();
    EXPECT_EQ(answerer.Pending(), 0u);
    EXPECT_EQ(answerer.notes, (std::vector<std::string>{"MessageBox: closed by its keys",
                                                        "MessageDlg: closed by its keys"}));
    EXPECT_EQ(d.Results(),
              (std::vector<std::string>{"127.0.0.2/a", "127.0.0.9/refused", "127.0.0.2/c"}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "cross", "tick"}));

    // Copy from the keyboard: the result lines, selected from the newest to the first, then
    // Result > Copy; another program reads the clipboard through the compositor.
    ASSERT_TRUE(WaitFor(
        [this] { return QApplication::focusWidget() == static_cast<QWidget*>(d->ListBox1); },
        5000));
    ASSERT_TRUE(XKeys({"key", "shift+Home"}));
    ASSERT_TRUE(WaitFor([this] { return d->ListBox1->SelCount() == 3; }, 5000));
    ASSERT_TRUE(ChooseFromMenu("alt+r", "c"));
    QProcess paste;
    paste.start("wl-paste", {"--no-newline", "--type", "text/plain"});
    ASSERT_TRUE(paste.waitForStarted(5000)) << "wl-paste is missing";
    ASSERT_TRUE(WaitFor([&paste] { return paste.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(paste.readAllStandardOutput().toStdString(),
              "127.0.0.2/a\r\n127.0.0.9/refused\r\n127.0.0.2/c\r\n");
}

TEST_F(WaylandDesktopTest, AfterASwitchOrAClickTheAboutBoxAndTheOpenDialogStillTakeTheirKeys) {
    // Made as at start-up: with no parent widget.
    const TAboutbx about;
    const struct {
        const char* box;
        std::function<bool()> open;
        AnswerAfterSwitch::Step answer;
    } cases[] = {
        {"the About box, the switcher, Enter",
         [] { return ChooseFromMenu("alt+h", "a"); },
         {Switch::Switcher, {"key", "Return"}}},
        {"the About box, a click, Enter",
         [] { return ChooseFromMenu("alt+h", "a"); },
         {Switch::Click, {"key", "Return"}}},
        {"the Open dialog, the switcher, Esc",
         [] {
             return XKeys({"key", "ctrl+o"});
         },
         {Switch::Switcher, {"key", "Escape"}}},
        {"the Open dialog, a click, Esc",
         [] {
             return XKeys({"key", "ctrl+o"});
         },
         {Switch::Click, {"key", "Escape"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const ModalAnswerer stuck;
        AnswerAfterSwitch answerer({c.answer});
        ASSERT_TRUE(c.open());
        ASSERT_TRUE(WaitFor([&] { return !answerer.notes.empty(); }, 15000))
            << "it did not come up";
        const std::string& note = answerer.notes.back();
        EXPECT_EQ(note.substr(note.find(':')), ": closed by its keys") << note;
        EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000))
            << "the main window does not have the keyboard again";
    }
}

TEST_F(WaylandDesktopTest, F1BringsTheHelpBehindTheWindowToTheFront) {
    SetHelpEngine([](QWidget*, const std::string&, unsigned, unsigned long context) {
        return THelpViewer::Instance().ShowContext(TARVOLIN_HELP_FILE, static_cast<int>(context));
    });
    const ModalAnswerer noBox;  // a box about the help would be closed, and fail the test
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(XKeys({"key", "F1"}));
    ASSERT_TRUE(WaitFor([&help] { return QApplication::activeWindow() == &help; }, 5000));
    // The main window over the help, by the window switcher.
    ASSERT_TRUE(XKeys({"key", "super+Tab"}));
    ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000));
    ASSERT_TRUE(XKeys({"key", "F1"}));
    EXPECT_TRUE(WaitFor([&help] { return QApplication::activeWindow() == &help; }, 5000))
        << "the help stays behind, and the keys in the main window";
    ASSERT_TRUE(XKeys({"key", "Escape"}));
    EXPECT_TRUE(WaitFor([&help] { return !help.isVisible(); }, 5000)) << "Esc did not reach it";
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000));
    help.close();
    SetHelpEngine(nullptr);
}

}  // namespace
