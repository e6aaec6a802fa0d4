// The window on a desktop of two monitors: with the main window on the second one and the
// pointer on the first, every box, every dialog and the help open on the main window's monitor,
// whole on it; a box is centred there, and the About box's place counts from its top left.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>

#include "app/AboutBox.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"

namespace {

struct Opened {
    QString name;
    QRect frame;  // as the window manager put it
};

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Once the window is on the screen, where the window manager has put it.
Opened Placed(QWidget* window) {
    WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); },
            5000);
    return {window->objectName(), window->frameGeometry()};
}

// Notes where each box opened, once it is on the screen, then closes it as Esc would. (The
// wait for the screen runs the message loop, so one box is seen at a time.)
class NoteAndClose {
  public:
    NoteAndClose() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    std::vector<Opened> opened;

  private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (busy_ || box == nullptr || !box->isVisible() || box == last_) {
            return;
        }
        busy_ = true;
        last_ = box;
        opened.push_back(Placed(box));
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
        }
        busy_ = false;
    }
    QTimer timer_;
    QPointer<QWidget> last_;
    bool busy_ = false;
};

class MonitorsDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        ASSERT_EQ(QGuiApplication::screens().size(), 2) << "the desktop has not two monitors";
        second = QGuiApplication::screens().at(1);
        ASSERT_NE(second, QGuiApplication::primaryScreen());
        d->move(second->geometry().topLeft() + QPoint(300, 100));
        ASSERT_TRUE(WaitFor([this] { return d->screen() == second; }, 5000))
            << "the main window did not go to the second monitor";
        d->activateWindow();
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000));
        // The pointer on the first monitor: it does not decide where a box goes.
        const QPoint first = QGuiApplication::primaryScreen()->geometry().center();
        ASSERT_TRUE(XKeys({"mousemove", QString::number(first.x()), QString::number(first.y())}));
    }

    // All of it on the second monitor, and, for a box that is centred, in the middle of it.
    void ExpectOnTheSecondMonitor(const Opened& o, bool centred) {
        SCOPED_TRACE(o.name.toStdString());
        const QRect available = second->availableGeometry();
        EXPECT_TRUE(available.contains(o.frame))
            << Text(o.frame) << " is not whole on " << Text(available);
        if (centred) {
            // The frame a window manager gives a box is known only once it is on the screen;
            // the box is placed for the one of the main window, which may have a title bar
            // where the box has none.
            const QRect window = d->geometry();
            const QRect frame = d->frameGeometry();
            const QPoint off = o.frame.center() - available.center();
            EXPECT_LE(std::abs(off.x()), frame.width() - window.width() + 1)
                << Text(o.frame) << " is not in the middle of " << Text(available);
            EXPECT_LE(std::abs(off.y()), frame.height() - window.height() + 1)
                << Text(o.frame) << " is not in the middle of " << Text(available);
        }
    }

    WindowDriver d;
    TempDir dir;
    QScreen* second = nullptr;
};

TEST_F(MonitorsDesktopTest, EveryBoxAndDialogOpensOnTheMainWindowsMonitor) {
    const TAboutbx about;  // made as at start-up: with no parent widget
    const struct {
        const char* box;
        std::function<void()> open;
        bool centred;  // else the About box, at its designed place
    } cases[] = {
        {"ShowMessage", [] { ShowMessage("A plain message"); }, true},
        {"MessageDlg", [] { MessageDlg("Go on?", TMsgDlgType::mtWarning, mbYesNoCancel, 0); },
         true},
        {"MessageBox",
         [] { Application->MessageBox("No IP Address Specified", "WINSOCK ERROR", 1); }, true},
        {"MessageBox", [] { Application->ShowException(std::runtime_error("Out of memory")); },
         true},
        {"OpenDialog", [this] { d->OpenItemClick(nullptr); }, true},
        {"SaveDialog", [this] { d->SaveItemClick(nullptr); }, true},
        {"Aboutbx", [this] { d->About1Click(d->About1); }, false},
        {"HelpMissing", [] { THelpViewer::Instance().ShowContext("no-such-help.hlp", 0); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        const ModalAnswerer stuck;  // closes a box left open, and fails the test
        NoteAndClose noted;
        c.open();
        const std::vector<Opened>& opened = noted.opened;
        ASSERT_EQ(opened.size(), 1u) << "it did not show";
        EXPECT_EQ(opened[0].name, c.box);
        ExpectOnTheSecondMonitor(opened[0], c.centred);
        if (!c.centred) {
            EXPECT_EQ(opened[0].frame.topLeft(),
                      second->geometry().topLeft() + TAboutbx::kDesignedPlace);
        }
    }
}

TEST_F(MonitorsDesktopTest, TheBoxesOfAScanOpenOnTheMainWindowsMonitor) {
    d.Open(dir.Write("list.url", "127.0.0.2/refused\r\n"));
    d.Type("needle");
    const ModalAnswerer stuck;
    NoteAndClose noted;
    d.Scan();
    ASSERT_EQ(noted.opened.size(), 2u) << "the error and the question did not show";
    for (const Opened& o : noted.opened) {
        ExpectOnTheSecondMonitor(o, true);
    }
}

TEST_F(MonitorsDesktopTest, TheHelpOpensOnTheMainWindowsMonitor) {
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    ExpectOnTheSecondMonitor(Placed(&help), false);
    // Put on the first monitor by the user and closed, it opens on the main window's again.
    help.move(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40));
    ASSERT_TRUE(
        WaitFor([&help] { return help.screen() == QGuiApplication::primaryScreen(); }, 5000));
    help.close();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    ExpectOnTheSecondMonitor(Placed(&help), false);
    help.close();
}

}  // namespace
