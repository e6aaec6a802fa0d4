// The window on a small screen at a large scale (1024x600 at 1.5, so 683x400 to the program):
// every window the program opens fits the screen's available area, the help window's scroll
// bar and the dialogs' buttons within reach.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <string>

#include "app/AboutBox.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/Dialogs.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"

namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

// Where the window is once it is on the screen and the window manager has framed it.
QRect Placed(QWidget* window) {
    WaitFor([window] { return window->windowHandle() && window->windowHandle()->isExposed(); },
            5000);
    // The window's own word for its frame: the widget's can lag behind the window manager.
    return window->windowHandle()->frameGeometry();
}

class SmallScreenDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        ASSERT_EQ(screen->size(), QSize(683, 400))
            << "the screen is not 1024x600 at 1.5 (" << screen->size().width() << "x"
            << screen->size().height() << ")";
        available = screen->availableGeometry();
    }
    void ExpectWhole(const QRect& frame) const {
        EXPECT_TRUE(available.contains(frame))
            << Text(frame) << " is not whole on " << Text(available);
    }
    WindowDriver d;
    QRect available;
};

TEST_F(SmallScreenDesktopTest, TheHelpWindowFitsTheScreen) {
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    ExpectWhole(Placed(&help));
    help.close();
}

TEST_F(SmallScreenDesktopTest, TheMainWindowAndEveryBoxAndDialogFitTheScreen) {
    ExpectWhole(Placed(d.window()));
    const TAboutbx about;  // made as at start-up: with no parent widget
    const struct {
        const char* box;
        std::function<void()> open;
    } cases[] = {
        {"the About box", [this] { d->About1Click(d->About1); }},
        {"the Open dialog", [this] { d->OpenItemClick(nullptr); }},
        {"the Save dialog", [this] { d->SaveItemClick(nullptr); }},
        {"the question",
         [] {
             MessageDlg(
                 "There is a problem connecting to that server. Continue reporting "
                 "errors?",
                 TMsgDlgType::mtWarning, mbYesNoCancel, 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        QRect frame;
        ModalAnswerer answerer;
        answerer.Act([&frame](QWidget* box) {
            frame = Placed(box);
            if (auto* dialog = qobject_cast<QDialog*>(box)) {
                dialog->reject();
            }
        });
        c.open();
        ASSERT_EQ(answerer.Pending(), 0u) << "it did not show";
        ExpectWhole(frame);
    }
}

}  // namespace
