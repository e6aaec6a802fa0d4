// What the window tells assistive technology while a scan runs: the events the bridge
// would put on the accessibility bus, recorded as they are raised, on a desktop with the
// bridge on.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/KeyReport.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "support/AccessibleEventRecorder.h"
#include "support/DesktopKeys.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

std::vector<HeardEvent> TextChangesOf(const std::vector<HeardEvent>& heard, QObject* panel) {
    std::vector<HeardEvent> out;
    for (const HeardEvent& h : heard) {
        if (h.object == panel &&
            (h.type == QAccessible::NameChanged || h.type == QAccessible::DescriptionChanged)) {
            out.push_back(h);
        }
    }
    return out;
}

TEST(AccessibleEvents, TheCluesOfAScanAreToldOncePerIntervalAndLastAsTheySettled) {
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer notFound{"127.0.0.3", testserver::Reply("only hay")};
    constexpr int kLines = 120;
    std::string list;
    for (int i = 0; i < kLines; ++i) {
        list += (i % 2 == 0 ? "127.0.0.2/" : "127.0.0.3/") + std::to_string(i) + "\r\n";
    }
    WindowDriver d;
    TempDir dir;
    d->ShowClues1->trigger();
    d.Open(dir.Write("list.url", list));
    d.Type("needle");

    AccessibleEventRecorder events;
    QElapsedTimer scan;
    scan.start();
    d.Scan();
    const qint64 ms = scan.elapsed();
    ASSERT_EQ(d.Results().size(), static_cast<std::size_t>(kLines));

    // Each line writes the two clues about ten times; told once per interval, a panel is
    // told at most once for every interval the scan lasted, and once as it ends.
    const std::size_t bound = static_cast<std::size_t>(ms / 100) + 2;
    for (TPanel* clue : {d->Clue, d->Clue2}) {
        SCOPED_TRACE(clue->objectName().toStdString());
        const std::vector<HeardEvent> told = TextChangesOf(events.heard, clue);
        EXPECT_LE(told.size(), bound) << "the scan took " << ms << " ms";
        EXPECT_LT(told.size(), static_cast<std::size_t>(kLines));
        // The last event is raised when the scan has ended and carries what the panel then
        // shows; a reader that asks afterwards hears the same.
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back().text, clue->Caption().trimmed());
        QAccessibleInterface* i = QAccessible::queryAccessibleInterface(clue);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->text(QAccessible::Name), clue->Caption().trimmed());
    }
}

TEST(AccessibleEvents, AChangeOnItsOwnIsToldWithinTheInterval) {
    WindowDriver d;
    d->ShowClues1->trigger();
    AccessibleEventRecorder events;
    d->Clue->SetCaption("Connecting");
    d->Clue->SetCaption("Socketed");
    EXPECT_TRUE(TextChangesOf(events.heard, d->Clue).empty()) << "told before the interval";
    ASSERT_TRUE(WaitFor([&] { return !TextChangesOf(events.heard, d->Clue).empty(); }, 2000));
    const std::vector<HeardEvent> told = TextChangesOf(events.heard, d->Clue);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told.back().text, "Socketed");
}

// Tab into the search box selects its text; the selection is told once, with the focus, not
// before it as well. Tab out of it drops the selection, and nothing is told of that.
TEST(AccessibleEvents, TheSearchBoxsSelectionOnTabIsToldOnlyWithTheFocus) {
    WindowDriver d;
    TempDir dir;
    d.window()->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    d.Open(dir.Write("list.url", "127.0.0.2/a\r\n"));
    d.Type("needle");
    // The window comes back from the open dialog on the window manager's time.
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    d->FileBox->setFocus();
    ASSERT_TRUE(WaitFor([&] { return d->FileBox->hasFocus(); }, 3000));
    AccessibleEventRecorder events;
    QTest::keyClick(d->FileBox, Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_TRUE(d->SearchText->hasFocus());
    EXPECT_EQ(d->SearchText->selectedText(), "needle");
    const std::size_t focus = events.Find([&](const HeardEvent& h) {
        return h.type == QAccessible::Focus && h.object == d->SearchText;
    });
    EXPECT_LT(focus, events.heard.size()) << "the focus was not told";
    EXPECT_EQ(events.Find([&](const HeardEvent& h) {
        return h.type == QAccessible::TextSelectionChanged && h.object == d->SearchText;
    }),
              events.heard.size())
        << "the selection was told on its own";
    QAccessibleTextInterface* t =
        QAccessible::queryAccessibleInterface(d->SearchText)->textInterface();
    int start = -1;
    int end = -1;
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 6);

    // Left, it drops the selection without a word: a reader would say "unselected" of a
    // control it has left.
    AccessibleEventRecorder left;
    QTest::keyClick(d->SearchText, Qt::Key_Tab);
    ASSERT_FALSE(d->SearchText->hasFocus());
    EXPECT_EQ(d->SearchText->selectedText(), "");
    EXPECT_EQ(left.Find([&](const HeardEvent& h) {
        return h.type == QAccessible::TextSelectionChanged && h.object == d->SearchText;
    }),
              left.heard.size())
        << "the dropped selection was told";
}

// A line edit shows no selection while another control has the keys, and gives a reader
// none: a dialog that proposes a name selects it before the dialog shows, and a reader that
// read that selection said the name before the dialog, and again with the focus.
TEST(AccessibleEvents, ALineEditGivesItsSelectionOnlyWithTheKeys) {
    WindowDriver d;
    d.window()->show();
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    QLineEdit name("list.url", d.window());
    name.setObjectName("name");
    name.selectAll();
    const auto text = [&name] {
        return QAccessible::queryAccessibleInterface(&name)->textInterface();
    };
    ASSERT_NE(text(), nullptr);
    EXPECT_EQ(text()->selectionCount(), 0) << "a hidden name's selection";
    const QAccessible::Id hidden =
        QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&name));
    name.show();
    // What the hidden name told is news of no one a reader can find.
    EXPECT_EQ(QAccessible::accessibleInterface(hidden), nullptr);
    QAccessibleTextInterface* t = text();
    name.selectAll();
    EXPECT_EQ(t->selectionCount(), 0) << "the selection of a name without the keys";
    name.setFocus();
    ASSERT_TRUE(WaitFor([&] { return name.hasFocus(); }, 3000));
    name.selectAll();
    ASSERT_EQ(t->selectionCount(), 1);
    int start = -1;
    int end = -1;
    t->selection(0, &start, &end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 8);
}

// Show Clues leaves the keys where they were, where nothing says what changed: its new state
// is told as a notification that shows.
TEST(AccessibleEvents, ShowCluesTellsItsNewState) {
    WindowDriver d;
    d.window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d.window()));
    for (const char* told : {"Clues shown", "Clues hidden"}) {
        SCOPED_TRACE(told);
        AccessibleEventRecorder events;
        d->ShowClues1->trigger();
        const auto shown = [&] {
            return events.Find([told](const HeardEvent& h) {
                return h.type == QAccessible::ObjectShow && h.role == QAccessible::Notification &&
                       h.name == QLatin1String(told);
            });
        };
        EXPECT_LT(shown(), events.heard.size()) << "not told";
    }
}

// Copy stages the lines in a memo that is never shown: a screen reader hears nothing of
// it, however many lines are copied. A memo in view that takes the same lines is heard, as
// a control that shows them is.
TEST(AccessibleEvents, CopyTellsNothingOfTheHiddenMemoThatStagesTheLines) {
    WindowDriver d;
    d.window()->show();
    constexpr int kLines = 2000;
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) {
        lines.push_back("127.0.0.2/" + std::to_string(i));
        d->ListBox1->Add(lines.back(), d->Ptick->Picture());
    }
    d->LookBusy(d.window());
    d->LookBusyFinished(d.window());
    for (int i = 0; i < kLines; ++i) {
        d->ListBox1->SetSelected(i, true);
    }
    TMemo shown(d.window());
    shown.show();
    const auto toldOf = [](const AccessibleEventRecorder& r, QWidget* w) {
        return std::count_if(r.heard.begin(), r.heard.end(), [w](const HeardEvent& h) {
            auto* o = qobject_cast<QWidget*>(h.object);
            return o != nullptr && (o == w || w->isAncestorOf(o));
        });
    };
    const struct {
        const char* memo;
        TMemo* staging;
        std::function<void()> copy;
        bool heard;
    } cases[] = {
        {"the staging memo", d->bMemo, [&] { d->Copy1->trigger(); }, false},
        {"a memo in view", &shown,
         [&] {
             shown.Assign(lines);
             shown.CopyAllToClipboard();
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memo);
        QGuiApplication::clipboard()->clear();
        AccessibleEventRecorder events;
        c.copy();
        QCoreApplication::processEvents();
        EXPECT_EQ(c.staging->Lines(), lines);
        EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), kLines);
        if (c.heard) {
            EXPECT_GT(toldOf(events, c.staging), 0) << "the memo in view is not heard";
        } else {
            EXPECT_EQ(toldOf(events, c.staging), 0) << "the hidden memo was heard";
        }
    }
}

// What assistive technology is told of the windows' activation: a pop-up menu's coming and
// going is not told (a screen reader would leave the menu for the window, and say the
// window's name again when it closes), and every real activation is, after a menu too:
// the window left and the window activated each tell their change.
class WindowActivation : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        for (int i = 0; i < 3; ++i) {
            d->ListBox1->Add("127.0.0.2/" + std::to_string(i), d->Ptick->Picture());
        }
        d->LookBusy(d.window());
        d->LookBusyFinished(d.window());
        other.setObjectName("OtherWindow");
        other.setWindowTitle("Another window");
        other.resize(200, 100);
        Activate(d.window());
        ASSERT_TRUE(WaitFor([this] { return d->ListBox1->hasFocus(); }, 3000));
    }
    static void Activate(QWidget* window) {
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    static bool HasKeys(QWidget* window) {
        return QGuiApplication::focusWindow() == window->windowHandle();
    }
    // How many changes of its active state the window told.
    static int Told(const AccessibleEventRecorder& r, QWidget* window) {
        return static_cast<int>(
            std::count_if(r.heard.begin(), r.heard.end(), [window](const HeardEvent& h) {
                return h.object == window && h.type == QAccessible::StateChanged && h.activeChanged;
            }));
    }
    void OpenMenu() {
        ASSERT_TRUE(XKeys({"key", "shift+F10"}));
        ASSERT_TRUE(
            WaitFor([this] { return d->PopResult->isVisible() && !HasKeys(d.window()); }, 5000))
            << "the menu did not open, or the window's focus did not go to it";
    }
    void CloseMenu() {
        ASSERT_TRUE(XKeys({"key", "Escape"}));
        ASSERT_TRUE(
            WaitFor([this] { return !d->PopResult->isVisible() && HasKeys(d.window()); }, 5000))
            << "the window did not get its focus back";
        QCoreApplication::processEvents();
    }
    WindowDriver d;
    QMainWindow other;
};

TEST_F(WindowActivation, AMenuOpenedAndClosedIsNoActivation) {
    AccessibleEventRecorder r;
    OpenMenu();
    CloseMenu();
    EXPECT_EQ(Told(r, d.window()), 0) << "the menu was told as an activation";
}

TEST_F(WindowActivation, AnotherWindowActivatedAfterAMenuIsTold) {
    OpenMenu();
    CloseMenu();
    AccessibleEventRecorder r;
    Activate(&other);
    EXPECT_TRUE(WaitFor([&] { return Told(r, d.window()) == 1 && Told(r, &other) == 1; }, 3000))
        << "the switch was not told: the main window " << Told(r, d.window()) << ", the other "
        << Told(r, &other);
    AccessibleEventRecorder back;
    Activate(d.window());
    EXPECT_TRUE(
        WaitFor([&] { return Told(back, d.window()) == 1 && Told(back, &other) == 1; }, 3000))
        << "the switch back was not told: the main window " << Told(back, d.window())
        << ", the other " << Told(back, &other);
}

// A window activated while the menu is open closes it: the window the menu opened from
// tells that it was left, and the other that it is activated.
TEST_F(WindowActivation, AnotherWindowActivatedWhileAMenuIsOpenIsTold) {
    AccessibleEventRecorder r;
    OpenMenu();
    QMetaObject::invokeMethod(
        &other, [this] { Activate(&other); }, Qt::QueuedConnection);
    ASSERT_TRUE(WaitFor([this] { return HasKeys(&other) && !d->PopResult->isVisible(); }, 5000))
        << "the other window did not get the keys";
    EXPECT_TRUE(WaitFor([&] { return Told(r, d.window()) == 1 && Told(r, &other) == 1; }, 3000))
        << "the switch was not told: the main window " << Told(r, d.window()) << ", the other "
        << Told(r, &other);
}

// Every key from the window system waits for the screen reader's answer: the program acts
// on it once the reader has heard it, not at all when the reader took it for a command of
// its own. Here the reader is scripted, so that its answers come in an order of the test's.
class ScriptedReader : public TKeyListeners {
  public:
    struct Asked {
        QString text;
        bool press;
        std::function<void(bool)> answer;
    };
    bool Listening() override { return true; }
    void Ask(const QKeyEvent& key, std::function<void(bool)> answer) override {
        asked.push_back({key.text(), key.type() == QEvent::KeyPress, std::move(answer)});
    }
    // The presses asked about, in order.
    std::vector<Asked*> Presses() {
        std::vector<Asked*> out;
        for (Asked& a : asked) {
            if (a.press) {
                out.push_back(&a);
            }
        }
        return out;
    }
    std::deque<Asked> asked;
};

class KeysForTheScreenReader : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string missing = DesktopKeysMissing();
        if (!missing.empty()) {
            GTEST_SKIP() << missing;
        }
        window.resize(300, 60);
        edit = new QLineEdit(&window);
        edit->setObjectName("edit");
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        edit->setFocus();
        ASSERT_TRUE(QAccessible::isActive()) << "no assistive technology on this desktop";
        SetKeyListeners(&reader);
    }
    void TearDown() override {
        // Whatever is still held goes on, as a reader that left answers nothing.
        for (auto& a : reader.asked) {
            if (a.answer) {
                a.answer(false);
            }
        }
        SetKeyListeners(nullptr);
    }
    // Types the keys and waits until the reader has been asked about each press.
    void Type(const char* keys, std::size_t presses) {
        ASSERT_TRUE(XKeys({"type", keys}));
        ASSERT_TRUE(WaitFor([&] { return reader.asked.size() >= 2 * presses; }, 5000))
            << "the reader was asked about " << reader.Presses().size() << " keys";
        // The releases are the reader's to hear too; only the presses' answers matter here.
        for (auto& a : reader.asked) {
            if (!a.press && a.answer) {
                Answer(&a, false);
            }
        }
    }
    static void Answer(ScriptedReader::Asked* a, bool taken) {
        a->answer(taken);
        a->answer = nullptr;
    }
    QWidget window;
    QLineEdit* edit = nullptr;
    ScriptedReader reader;
};

TEST_F(KeysForTheScreenReader, EachKeyWaitsForItsOwnAnswerAndTheKeysKeepTheirOrder) {
    Type("abc", 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "") << "a key went on before the reader answered";
    // The reader answers for the keys after the first before it answers for the first.
    const std::vector<ScriptedReader::Asked*> presses = reader.Presses();
    ASSERT_EQ(presses[0]->text, "a");
    Answer(presses[2], false);
    Answer(presses[1], false);
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->text(), "") << "a key went on before the one before it";
    Answer(presses[0], false);
    EXPECT_TRUE(WaitFor([&] { return edit->text() == "abc"; }, 2000)) << edit->text().toStdString();
}

TEST_F(KeysForTheScreenReader, AKeyTheReaderTakesNeverReachesTheProgram) {
    Type("xyz", 3);
    const std::vector<ScriptedReader::Asked*> presses = reader.Presses();
    Answer(presses[0], false);
    Answer(presses[1], true);  // a command of the reader's
    Answer(presses[2], false);
    EXPECT_TRUE(WaitFor([&] { return edit->text() == "xz"; }, 2000)) << edit->text().toStdString();
}

}  // namespace
