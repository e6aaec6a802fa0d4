// What a keyboard and screen-reader user gets of the window beyond what others see: a place
// for the keys at the first start, how far a scan or a download has come (asked, never
// told unasked), where the keys are while work runs and when it is stopped, and the result
// list's menu opened from the keyboard on its first item.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <functional>
#include <vector>

#include "platform/help/HelpViewer.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/SpeedButton.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

QString Description(QObject* object) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(object);
    return i != nullptr ? i->text(QAccessible::Description) : QStringLiteral("(no interface)");
}

std::string FocusName() {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? w->objectName().toStdString() : "(none)";
}

class ScreenReaderTest : public ::testing::Test {
  protected:
    void SetUp() override { Activate(); }
    void Activate() {
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    }
    void ScanFromTheKeyboard(const std::string& lines) {
        d.Open(dir.Write("list.url", lines));
        Activate();
        QTest::keyClicks(d->SearchText, "needle");
        QTest::keyClick(d->SearchText, Qt::Key_Return);
    }
    WindowDriver d;
    TempDir dir;
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer silent{"127.0.0.4", testserver::Silent()};
};

TEST_F(ScreenReaderTest, TheFirstStartGivesTheKeysAPlaceThatSaysHowToBegin) {
    QWidget* start = d->centralWidget();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == start; }, 2000))
        << "the keys are on " << FocusName();
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(start);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->text(QAccessible::Name), "No URL list open");
    EXPECT_EQ(i->text(QAccessible::Description), "Open a URL list with Ctrl+O");
    EXPECT_TRUE(i->state().focused);
    // Tab keeps the keys there: nothing else takes them yet.
    QTest::keyClick(start, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), start);
    // The place draws nothing: the window looks the same with the keys elsewhere.
    const QImage withKeys = d->grab().toImage();
    start->clearFocus();
    EXPECT_EQ(d->grab().toImage(), withKeys);

    d.Open(dir.Write("list.url", "127.0.0.2/a\r\n"));
    Activate();
    EXPECT_EQ(FocusName(), "SearchText");
    EXPECT_EQ(start->focusPolicy(), Qt::NoFocus) << "once a list is open the place is gone";
    EXPECT_EQ(i->text(QAccessible::Name), "");
    for (int tab = 0; tab < 6; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), start);
    }
}

// Alt+R while the Result menu is disabled leaves the keys where they are: the menu bar does
// not take them onto a menu that neither opens nor is told. Once the menu is enabled, Alt+R
// opens it; Esc closes it onto the menu bar, as every menu bar does, and Esc again gives
// the keys back.
TEST_F(ScreenReaderTest, AltRLeavesTheKeysWhereTheyAreWhileTheResultMenuIsDisabled) {
    QWidget* start = d->centralWidget();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == start; }, 2000))
        << "the keys are on " << FocusName();
    ASSERT_FALSE(d->ResultMenu->menuAction()->isEnabled());
    QTest::keyClick(start, Qt::Key_R, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), start) << "the keys are on " << FocusName();
    EXPECT_EQ(d->menuBar()->activeAction(), nullptr) << "the menu bar took the keys";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);

    ScanFromTheKeyboard("127.0.0.2/a\r\n127.0.0.2/b\r\n");
    ASSERT_EQ(FocusName(), "ListBox1");
    QTest::keyClick(d->ListBox1, Qt::Key_R, Qt::AltModifier);
    ASSERT_TRUE(WaitFor([this] { return d->ResultMenu->isVisible(); }, 2000))
        << "the enabled menu did not open";
    QTest::keyClick(d->ResultMenu, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([this] { return !d->ResultMenu->isVisible(); }, 2000));
    QApplication::processEvents();
    EXPECT_EQ(d->menuBar()->activeAction(), d->ResultMenu->menuAction());
    QTest::keyClick(d->menuBar(), Qt::Key_Escape);
    EXPECT_EQ(d->menuBar()->activeAction(), nullptr);
    EXPECT_EQ(FocusName(), "ListBox1");

    // Kept lines make a new list: the menu is disabled again, and Alt+R does nothing.
    d->SaveTrue1->trigger();
    ASSERT_EQ(FocusName(), "SearchText");
    ASSERT_FALSE(d->ResultMenu->menuAction()->isEnabled());
    const QString typed = d->SearchText->text();
    QTest::keyClick(d->SearchText, Qt::Key_R, Qt::AltModifier);
    QApplication::processEvents();
    EXPECT_EQ(FocusName(), "SearchText");
    EXPECT_EQ(d->menuBar()->activeAction(), nullptr) << "the menu bar took the keys";
    EXPECT_EQ(d->SearchText->text(), typed) << "the key went on to the search box";
}

// What is told unasked (nothing) is seen on a desktop with the screen reader (the Orca
// session); here, what a screen reader gets when it asks.
TEST_F(ScreenReaderTest, StopAndTheStatusBarTellHowFarTheScanIs) {
    QString during;
    QString statusDuring;
    bool statusShowing = false;
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() {
            during = Description(d->Stop);
            QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(d->StatusBar);
            statusDuring = bar->text(QAccessible::Name);
            statusShowing = !bar->state().invisible && !bar->state().offscreen;
            d->Stop->click();
        });
    ScanFromTheKeyboard("127.0.0.2/a\r\n127.0.0.2/b\r\n127.0.0.4/slow\r\n127.0.0.2/c\r\n");
    EXPECT_EQ(during, "Scanning line 3 of 4");
    EXPECT_EQ(Description(d->Stop), "") << "no progress once the scan is over";
    // The status bar, which Show Clues hides here, is there for the status bar command.
    EXPECT_FALSE(d->StatusBar->isVisible());
    EXPECT_TRUE(statusShowing) << "the status bar is showing to assistive technology";
    EXPECT_EQ(statusDuring, "Scanning line 3 of 4");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(d->StatusBar)->role(), QAccessible::StatusBar);
}

TEST_F(ScreenReaderTest, StopMidScanEndsOnTheInterruptedLine) {
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() { QTest::keyClick(d.window(), Qt::Key_Escape); });
    ScanFromTheKeyboard("127.0.0.2/a\r\n127.0.0.4/slow\r\n127.0.0.2/b\r\n");
    ASSERT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.2/a", "127.0.0.4/slow"}));
    EXPECT_EQ(d.Marks(), (std::vector<std::string>{"tick", "cross"}));
    EXPECT_EQ(FocusName(), "ListBox1");
    EXPECT_EQ(d->ListBox1->ItemIndex(), 1) << "the focus ends on the newest line";
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(d->ListBox1);
    ASSERT_NE(list->focusChild(), nullptr);
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), "127.0.0.4/slow");
}

TEST_F(ScreenReaderTest, ADownloadKeepsTheKeysOnStopAndEndsOnItsLine) {
    // The server stays silent for the scan's check, stopped there, and for the download.
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 1; },
        [&]() { QTest::keyClick(d.window(), Qt::Key_Escape); });
    ScanFromTheKeyboard("127.0.0.4/slow\r\n127.0.0.2/a\r\n");
    ASSERT_EQ(d.Results(), (std::vector<std::string>{"127.0.0.4/slow"}));
    std::string focusDuring;
    QString during;
    WhenReady(
        d.window(), [&] { return silent.Accepted() == 2; },
        [&]() {
            // The window's own focus: the window comes back from the file dialog on its own
            // time here.
            focusDuring = d->focusWidget() != nullptr ? d->focusWidget()->objectName().toStdString()
                                                      : "(none)";
            during = Description(d->Stop);
            d->Stop->click();
        });
    {
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(dir.Path("page.htm")).act);
        d->Downloadfile1->trigger();
        ASSERT_EQ(answerer.Pending(), 0u);
    }
    EXPECT_EQ(focusDuring, "Stop") << "the keys stay on a control in view";
    EXPECT_EQ(during, "Downloading, 0 bytes received");
    EXPECT_EQ(FocusName(), "ListBox1");
    EXPECT_EQ(d->ListBox1->ItemIndex(), 0) << "the download ends on its line";
}

// The list says with its request whether the keyboard asked: the keyboard's menu opens on
// its first item, the mouse's on none.
TEST_F(ScreenReaderTest, TheResultMenuOpensOnItsFirstItemOnlyFromTheKeyboard) {
    ScanFromTheKeyboard("127.0.0.2/a\r\n127.0.0.2/b\r\n");
    ASSERT_EQ(FocusName(), "ListBox1");
    struct Case {
        const char* name;
        QContextMenuEvent::Reason reason;
        QWidget* receiver;
        QAction* active;
    };
    const std::vector<Case> cases = {
        {"the Menu key", QContextMenuEvent::Keyboard, d->ListBox1, d->LaunchBrowser1},
        {"the mouse", QContextMenuEvent::Mouse, d->ListBox1->viewport(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at(8, 4);
        QContextMenuEvent ask(c.reason, at, c.receiver->mapToGlobal(at));
        QApplication::sendEvent(c.receiver, &ask);
        ASSERT_TRUE(WaitFor([this] { return d->PopResult->isVisible(); }, 2000));
        EXPECT_EQ(d->PopResult->activeAction(), c.active);
        // The menu is the list's: a reader that leaves it reads the line alone again.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(d->PopResult)->parent(),
                  QAccessible::queryAccessibleInterface(d->ListBox1));
        d->PopResult->close();
        ASSERT_TRUE(WaitFor([this] { return !d->PopResult->isVisible(); }, 2000));
    }
}

// The help text's menu opens from the keyboard as the result list's does: by the Menu key or
// Shift+F10, on its first item that can be chosen ("Copy" is not, with nothing selected).
TEST_F(ScreenReaderTest, TheHelpTextsMenuOpensOnItsFirstItemFromEitherKey) {
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    auto* text = help.findChild<QTextBrowser*>("HelpText");
    ASSERT_NE(text, nullptr);
    text->setFocus();
    const auto menu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    const auto active = [&menu]() -> std::string {
        QAction* a = menu() != nullptr ? menu()->activeAction() : nullptr;
        return a != nullptr ? a->text().remove('&').toStdString() : "(none)";
    };
    const struct {
        const char* name;
        std::function<void()> ask;
        std::string active;
    } cases[] = {
        {"the Menu key",
         [&] {
             QContextMenuEvent ask(QContextMenuEvent::Keyboard, QPoint(8, 8),
                                   text->mapToGlobal(QPoint(8, 8)));
             QApplication::sendEvent(text, &ask);
         },
         "Select All\tCtrl+A"},
        {"Shift+F10", [&] { QTest::keyClick(text, Qt::Key_F10, Qt::ShiftModifier); },
         "Select All\tCtrl+A"},
        {"the mouse",
         [&] {
             QContextMenuEvent ask(QContextMenuEvent::Mouse, QPoint(8, 8),
                                   text->viewport()->mapToGlobal(QPoint(8, 8)));
             QApplication::sendEvent(text->viewport(), &ask);
         },
         "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        ASSERT_TRUE(WaitFor([&] { return menu() != nullptr && menu()->isVisible(); }, 2000))
            << "no menu opened";
        EXPECT_EQ(menu()->objectName(), "HelpTextMenu");
        EXPECT_EQ(active(), c.active);
        EXPECT_EQ(QAccessible::queryAccessibleInterface(menu())->parent(),
                  QAccessible::queryAccessibleInterface(text));
        menu()->close();
        ASSERT_TRUE(WaitFor([&] { return menu() == nullptr; }, 2000));
    }
    help.close();
}

// Every label of a file dialog names its field: one that names none is read with the
// dialog's title ("Open dialog Files of type:").
TEST_F(ScreenReaderTest, EveryLabelOfTheFileDialogNamesItsField) {
    ModalAnswerer answerer;
    std::vector<std::string> unlabelled;
    QString types;
    answerer.Act([&](QWidget* w) {
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty() && label->buddy() == nullptr) {
                unlabelled.push_back(label->text().toStdString());
            }
        }
        // The field says which label names it.
        if (QWidget* combo = w->findChild<QWidget*>("fileTypeCombo")) {
            const auto labels =
                QAccessible::queryAccessibleInterface(combo)->relations(QAccessible::Label);
            types = labels.isEmpty() ? QString() : labels.front().first->text(QAccessible::Name);
        }
        static_cast<QDialog*>(w)->reject();
    });
    d->OpenItemClick(d->OpenBtn);
    ASSERT_EQ(answerer.Pending(), 0u) << "the open dialog did not show";
    EXPECT_EQ(unlabelled, std::vector<std::string>{});
    EXPECT_EQ(types.toStdString(), "Files of type:");
}

}  // namespace
