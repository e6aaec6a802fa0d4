// Open confirmed with Enter while the file name's completion list is open, on a desktop like
// a user's with the screen reader on (which asks about every key and so changes when each
// arrives): the main window has the keyboard again, on the search box, and the keys typed
// next go there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCompleter>
#include <QLineEdit>
#include <QTest>

#include "platform/ui/ListBox.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"

namespace {

class CompletionListTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        if (qEnvironmentVariableIsEmpty("TARVOLIN_ORCA_LOG")) {
            GTEST_SKIP() << "the screen reader does not run";
        }
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    }
    static std::string Focus() {
        QWidget* w = QApplication::focusWidget();
        return w != nullptr ? w->objectName().toStdString() : "(none)";
    }
    WindowDriver d;
    TempDir dir;
};

TEST_F(CompletionListTest, TheSearchBoxHasTheKeysAfterOpenIsConfirmedInTheCompletionList) {
    // A name whose completion list offers a longer one: the list is open when Enter comes.
    const std::string list = dir.Write("list.url", "127.0.0.2/a\r\n127.0.0.3/b\r\n");
    dir.Write("list.url.old", "127.0.0.9/old\r\n");
    bool popupOpenAtEnter = false;
    bool typed = false;
    WhenReady(
        d.window(),
        [] {
            QWidget* modal = QApplication::activeModalWidget();
            return modal != nullptr && modal->objectName() == "OpenDialog" &&
                   QApplication::activeWindow() == modal;
        },
        [&]() {
            QWidget* dialog = QApplication::activeModalWidget();
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            typed = XKeys({"type", QString::fromStdString(list)});
            popupOpenAtEnter =
                name != nullptr && name->completer() != nullptr &&
                WaitFor([name] { return name->completer()->popup()->isVisible(); }, 5000);
            XKeys({"key", "Return"});
        });
    ASSERT_TRUE(XKeys({"key", "ctrl+o"}));
    ASSERT_TRUE(WaitFor([this] { return d->FileBox->Count() == 2; }, 15000));
    EXPECT_TRUE(typed);
    EXPECT_TRUE(popupOpenAtEnter) << "the case needs the completion list open at Enter";
    EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000))
        << "no window of the program is active";
    EXPECT_EQ(Focus(), "SearchText");
    // The keys typed next reach the search box.
    ASSERT_TRUE(XKeys({"type", "needle"}));
    EXPECT_TRUE(WaitFor([this] { return d->SearchText->text() == "needle"; }, 5000))
        << "the search box holds \"" << d->SearchText->text().toStdString() << "\"";
}

}  // namespace
