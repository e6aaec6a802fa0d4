// The window on a desktop where the user works in another program while a scan runs: the box
// a failing line raises comes up without taking that program's keys and asks for attention;
// once the user comes back to Tarvolin (a click on its window, Alt+Tab, the task bar) the keys
// go to the box and Enter answers it, and the boxes after it, raised while the user is back,
// take the keys at once.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "support/DesktopKeys.h"
#include "support/DesktopWindows.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

// How the user comes back to Tarvolin.
enum class Back { Click, AltTab, TaskBar };

const char* Name(Back back) {
    switch (back) {
        case Back::Click:
            return "a click on the window";
        case Back::AltTab:
            return "Alt+Tab";
        case Back::TaskBar:
            return "the task bar";
    }
    return "";
}

// Answers a scan's boxes as a user does who is typing in another program when the first one
// comes up: notes what that box did with the keys, comes back to Tarvolin, and answers it with
// Enter; the boxes after it come while the user is back, and are answered with Enter too.
class ComeBackAndAnswer {
  public:
    ComeBackAndAnswer(TFhtmlscanner* window, OtherProgram& other, Back back)
        : window_(window), other_(other), back_(back) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start();
    }
    std::vector<std::string> notes;
    // What was typed for the other program while the first box was up.
    static constexpr const char* kTyped = "keys for the other program ";

  private:
    void Poll() {
        QWidget* box = QApplication::activeModalWidget();
        if (busy_ || box == nullptr || !box->isVisible() || box == last_) {
            return;
        }
        busy_ = true;
        last_ = box;
        const std::string name = box->objectName().toStdString();
        if (first_) {
            first_ = false;
            WhileAway(box, name);
            ComeBack();
            const bool keys = HasTheKeys(box);
            QWidget* focus = QApplication::focusWidget();
            auto* button = qobject_cast<QPushButton*>(focus);
            notes.push_back(name + (keys ? ": has the keys once the user is back, on " +
                                               (button != nullptr ? button->text().toStdString()
                                                                  : std::string("no button"))
                                         : ": does not have the keys once the user is back"));
            if (keys && !WaitFor([box] { return !Urgent(box->winId()); }, 3000)) {
                notes.push_back(name + ": still asks for attention");
            }
        } else {
            const bool keys = HasTheKeys(box);
            notes.push_back(name + (keys ? ": has the keys at once" : ": does not have the keys"));
        }
        XKeys({"key", "Return"});
        if (WaitFor([box] { return !box->isVisible(); }, 4000)) {
            notes.push_back(name + ": answered by Enter");
        } else {
            notes.push_back(name + ": Enter did not reach it");
            if (auto* dialog = qobject_cast<QDialog*>(box)) {
                dialog->reject();
            }
        }
        busy_ = false;
    }

    // The window system gives the box the keys, and the toolkit knows it.
    static bool HasTheKeys(QWidget* box) {
        return WaitFor(
            [box] { return XFocus() == box->winId() && QApplication::activeWindow() == box; },
            5000);
    }

    // The user goes on typing in the other program: a space there would press the box's
    // focused button, an Esc stop the scan.
    void WhileAway(QWidget* box, const std::string& name) {
        if (!WaitFor([box] { return box->windowHandle() && box->windowHandle()->isExposed(); },
                     5000)) {
            notes.push_back(name + ": never on the screen");
        }
        const std::string before = other_.Typed();
        XKeys({"type", kTyped});
        const bool kept = WaitFor(
            [&] { return other_.Typed().size() >= before.size() + std::string(kTyped).size(); },
            5000);
        notes.push_back(name + (kept && other_.Typed() == before + kTyped
                                    ? ": the other program kept the keys"
                                    : ": took keys of the other program"));
        if (!box->isVisible()) {
            notes.push_back(name + ": closed by them");
            return;
        }
        // Whether the window manager shows a request for attention is its own choice (metacity
        // shows none for a window in full view); the urgency hint is the window's own.
        const bool attention = WaitFor([box] { return Urgent(box->winId()); }, 3000);
        notes.push_back(name + (attention ? ": asks for attention" : ": asks for no attention"));
    }

    void ComeBack() {
        switch (back_) {
            case Back::Click: {
                // On the quote line, where no box of the program lies.
                const QPoint at = window_->Label1->mapToGlobal(window_->Label1->rect().center());
                XKeys(
                    {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
                break;
            }
            case Back::AltTab:
                XKeys({"key", "alt+Tab"});
                break;
            case Back::TaskBar:
                // A task bar asks the window manager for the window as a pager does.
                XKeys({"windowactivate", QString::number(window_->winId())});
                break;
        }
    }

    TFhtmlscanner* window_;
    OtherProgram& other_;
    Back back_;
    QTimer timer_;
    QPointer<QWidget> last_;
    bool busy_ = false;
    bool first_ = true;
};

class OtherProgramDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = OtherProgram::Missing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        // Clear of the boxes, which come up in the middle of the screen.
        d->move(20, 20);
        ASSERT_TRUE(
            WaitFor([this] { return d->frameGeometry().topLeft() == QPoint(20, 20); }, 5000));
        d->activateWindow();
        ASSERT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000));
    }
    WindowDriver d;
    TempDir dir;
    OtherProgram other{dir.Path("typed.txt")};
};

TEST_F(OtherProgramDesktopTest, AScansBoxLeavesTheKeysToTheOtherProgramUntilTheUserIsBack) {
    const ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    const std::string list = dir.Write("list.url", "127.0.0.9/refused\r\n127.0.0.2/a\r\n");
    for (const Back back : {Back::Click, Back::AltTab, Back::TaskBar}) {
        SCOPED_TRACE(Name(back));
        d.Open(list);
        d.Type("needle");
        // The keyboard back in Tarvolin after the dialog, before the user goes elsewhere.
        ASSERT_TRUE(WaitFor(
            [this] { return QApplication::activeWindow() == d.window() && XFocus() == d->winId(); },
            5000));
        ASSERT_EQ(other.TakeTheKeys(), "") << "the other program did not get the keys";
        ASSERT_TRUE(WaitFor(
            [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }, 5000))
            << "Tarvolin still has the keys";
        const ModalAnswerer stuck;  // closes a box left open, and fails the test
        ComeBackAndAnswer answerer(d.window(), other, back);
        const std::string typedBefore = other.Typed();
        d.Scan();
        EXPECT_EQ(answerer.notes, (std::vector<std::string>{
                                      "MessageBox: the other program kept the keys",
                                      "MessageBox: asks for attention",
                                      "MessageBox: has the keys once the user is back, on OK",
                                      "MessageBox: answered by Enter",
                                      "MessageDlg: has the keys at once",
                                      "MessageDlg: answered by Enter",
                                  }));
        EXPECT_EQ(other.Typed(), typedBefore + ComeBackAndAnswer::kTyped)
            << "the keys typed after the user came back went to the other program";
        EXPECT_EQ(d.Marks(), (std::vector<std::string>{"cross", "tick"}))
            << "the scan did not go on after the answers";
        EXPECT_TRUE(WaitFor([this] { return QApplication::activeWindow() == d.window(); }, 5000))
            << "the main window does not have the keys after the boxes";
    }
}

}  // namespace
