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

// Where the window manager has put the window once it is on the screen: where the window
// is meant to be, or wherever it still is when a while has passed. (Until the window manager
// has framed it, a box's frame can only be guessed; it is centred again once it is known.)
using Check = std::function<bool(const QRect&)>;
Opened Placed(QWidget* window, const Check& meant) {
    WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); },
            5000);
    // The window's own word for its frame: the widget's can lag behind the window manager.
    const auto frame = [window] { return window->windowHandle()->frameGeometry(); };
    WaitFor([&] { return meant(frame()); }, 3000);
    return {window->objectName(), frame()};
}

// Notes where each box opened, once it is on the screen, then closes it as Esc would. (The
// wait for the screen runs the message loop, so one box is seen at a time.)
class NoteAndClose {
  public:
    explicit NoteAndClose(Check meant) : meant_(std::move(meant)) {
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
        opened.push_back(Placed(box, meant_));
        if (auto* dialog = qobject_cast<QDialog*>(box)) {
            dialog->reject();
        }
        busy_ = false;
    }
    Check meant_;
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
    bool OnTheSecondMonitor(const QRect& frame, bool centred) const {
        const QRect available = second->availableGeometry();
        const QPoint off = frame.center() - available.center();
        return available.contains(frame) &&
               (!centred || (std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1));
    }
    Check OnTheSecondMonitor(bool centred) const {
        return [this, centred](const QRect& frame) { return OnTheSecondMonitor(frame, centred); };
    }
    void ExpectOnTheSecondMonitor(const Opened& o, bool centred) const {
        EXPECT_TRUE(OnTheSecondMonitor(o.frame, centred))
            << o.name.toStdString() << " at " << Text(o.frame) << " is not "
            << (centred ? "in the middle of " : "whole on ") << Text(second->availableGeometry());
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
        NoteAndClose noted(OnTheSecondMonitor(c.centred));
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
    NoteAndClose noted(OnTheSecondMonitor(true));
    d.Scan();
    ASSERT_EQ(noted.opened.size(), 2u) << "the error and the question did not show";
    for (const Opened& o : noted.opened) {
        ExpectOnTheSecondMonitor(o, true);
    }
}

TEST_F(MonitorsDesktopTest, TheHelpOpensOnTheMainWindowsMonitor) {
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    ExpectOnTheSecondMonitor(Placed(&help, OnTheSecondMonitor(false)), false);
    // Put on the first monitor by the user and closed, it opens on the main window's again.
    help.move(QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40));
    ASSERT_TRUE(
        WaitFor([&help] { return help.screen() == QGuiApplication::primaryScreen(); }, 5000));
    help.close();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    ExpectOnTheSecondMonitor(Placed(&help, OnTheSecondMonitor(false)), false);
    help.close();
}

}  // namespace
