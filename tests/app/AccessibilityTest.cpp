// What a screen reader hears of the window, read through QAccessible as the desktop's
// accessibility bridge reads it.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <map>

#include "net/Sockets.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/ModalAnswerer.h"
#include "support/WindowDriver.h"
#include "support/server/ScriptedServer.h"

namespace {

using testserver::ScriptedServer;

// Opens the main window through WindowDriver, scans lists that lead to scripted servers on
// loopback addresses, and compares the names, descriptions, roles and states of the accessible
// objects with what the window shows. Accessible and Name look up one object directly, while Walk
// goes down the tree from a root, so an object can be known to the first two and still be absent
// from the tree. A scan needs its steps in order: write the list, open it, type the text, then
// scan.
QAccessibleInterface* Accessible(QObject* o) {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(o);
    EXPECT_NE(i, nullptr) << o->objectName().toStdString();
    return i;
}

std::string Name(QObject* o) {
    // Accessible has already recorded a missing interface as a failure, so the empty string
    // returned then cannot hide it from a test that expects an empty name.
    QAccessibleInterface* i = Accessible(o);
    return i != nullptr ? i->text(QAccessible::Name).toStdString() : "";
}

// Every object the tree offers from `root` down, as the bridge walks it.
void Walk(QAccessibleInterface* root, const std::function<void(QAccessibleInterface*)>& visit,
          int depth = 0) {
    // Null children are skipped, and the limit of 30 levels ends the walk should the tree lead
    // back into itself.
    if (root == nullptr || depth > 30) {
        return;
    }
    visit(root);
    for (int i = 0; i < root->childCount(); ++i) {
        Walk(root->child(i), visit, depth + 1);
    }
}

class AccessibilityTest : public ::testing::Test {
  protected:
    WindowDriver d;
    TempDir dir;
};

TEST_F(AccessibilityTest, EachResultLineIsItsTextAndSaysItsMark) {
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    ScriptedServer notFound{"127.0.0.3", testserver::Reply("only hay")};
    // The byte e9 is é in Latin-1; the expected name holds it in UTF-8. Lines one and three go to
    // the server whose page has the word, line two to the other.
    d.Open(dir.Write("list.url", "127.0.0.2/, Caf\xe9\r\n127.0.0.3/\r\n127.0.0.2/two\r\n"));
    d.Type("needle");
    d.Scan();
    ASSERT_TRUE(WaitFor([&] { return d->ListBox1->model()->rowCount() == 3; }));
    QAccessibleInterface* list = Accessible(d->ListBox1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), "Results");
    ASSERT_EQ(list->childCount(), 3);
    const struct {
        const char* name;
        const char* description;
    } expected[] = {{"127.0.0.2/, Caf\u00e9", "found"},
                    {"127.0.0.3/", "not found"},
                    {"127.0.0.2/two", "found"}};
    // The name is the line's whole text, comma and all, and the mark is told apart from it in the
    // description.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface* line = list->child(i);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->role(), QAccessible::ListItem);
        EXPECT_EQ(line->text(QAccessible::Name).toStdString(), expected[i].name);
        EXPECT_EQ(line->text(QAccessible::Description).toStdString(), expected[i].description);
    }
}

TEST_F(AccessibilityTest, ControlsHaveNames) {
    const struct {
        QWidget* control;
        const char* name;
    } cases[] = {
        {d->OpenBtn, "Open"},
        {d->SaveBtn, "Save"},
        {d->ExitBtn, "Exit"},
        {d->findbutt, "find this text"},
        {d->SpeedTrue, "Keep ticked items"},
        {d->SpeedFalse, "Keep crossed items"},
        {d->SearchText, "Enter the text to search for"},
        {d->FileBox, "URL list"},
        {d->ListBox1, "Results"},
        // A bar's role says what it is; a name would say it again.
        {d->SpeedPanel, ""},
        {d->StatusBar, ""},  // no hint, no progress: nothing to say
        {d->Stop, "Stop Scanning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Name(c.control), c.name);
    }
    EXPECT_EQ(Accessible(d->SpeedPanel)->role(), QAccessible::ToolBar);
    EXPECT_EQ(Accessible(d->StatusBar)->role(), QAccessible::StatusBar);
    // A screen reader says a bar's name and then its role: no bar is named for its role.
    d->ShowClues1->trigger();
    Walk(Accessible(d.window()), [](QAccessibleInterface* i) {
        const std::map<QAccessible::Role, QString> roles = {{QAccessible::ToolBar, "toolbar"},
                                                            {QAccessible::StatusBar, "statusbar"},
                                                            {QAccessible::MenuBar, "menubar"}};
        const auto role = roles.find(i->role());
        if (role != roles.end()) {
            const QString name = i->text(QAccessible::Name).toLower().remove(' ');
            EXPECT_FALSE(name.contains(role->second)) << i->text(QAccessible::Name).toStdString();
        }
    });
    EXPECT_EQ(Accessible(d->OpenBtn)->role(), QAccessible::Button);
}

TEST_F(AccessibilityTest, TheCluePanelsAndTheStatusBarExposeTheirCaptions) {
    d->ShowClues1->trigger();
    d->Clue->SetCaption("Connecting");
    d->Clue2->SetCaption("www.example.com");
    EXPECT_EQ(Name(d->Clue), "Connecting");
    EXPECT_EQ(Name(d->Clue2), "www.example.com");
    EXPECT_EQ(Accessible(d->Clue)->role(), QAccessible::StaticText);
    d->Clue2->SetCaption("");
    EXPECT_EQ(Name(d->Clue2), "");
    Application->SetHint("Keep ticked items");
    EXPECT_EQ(Name(d->StatusBar), "Keep ticked items");
    Application->SetHint("");
}

TEST_F(AccessibilityTest, AClueWrittenAsBytesIsHeardDecoded) {
    d->ShowClues1->trigger();
    struct Case {
        std::string name;
        std::string bytes;
        std::string heard;  // UTF-8
    };
    // The bytes c3 bc and c3 9f are ü and ß in UTF-8. The single bytes fc and df are not valid
    // UTF-8, so they are read as Latin-1 and give the same two letters. Angle brackets must come
    // through as text, not as markup.
    const Case cases[] = {
        {"UTF-8", "gr\xc3\xbc\xc3\x9f Gott", "gr\xc3\xbc\xc3\x9f Gott"},
        {"not UTF-8: Latin-1", "gr\xfc\xdf Gott", "gr\xc3\xbc\xc3\x9f Gott"},
        {"the same bytes again", "gr\xfc\xdf Gott", "gr\xc3\xbc\xc3\x9f Gott"},
        {"spaces round it", "  <html>  ", "<html>"},
        {"nothing", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d->Clue2->SetCaptionBytes(c.bytes);
        EXPECT_EQ(Name(d->Clue2), c.heard);
        // The name drops outer blanks, but Caption() is not required to, so it is trimmed before
        // the comparison.
        EXPECT_EQ(d->Clue2->Caption().trimmed().toStdString(), c.heard);
    }
    // Text and bytes in turn: each write replaces the one before.
    d->Clue2->SetCaptionBytes("first");
    // Each setter must clear what the other one left: empty text removes the bytes here, and empty
    // bytes remove the text below.
    d->Clue2->SetCaption("");
    EXPECT_EQ(Name(d->Clue2), "");
    d->Clue2->SetCaption("www.example.com");
    d->Clue2->SetCaptionBytes("");
    EXPECT_EQ(Name(d->Clue2), "");
    d->Clue2->SetCaptionBytes("second");
    d->Clue2->SetCaption("second");
    EXPECT_EQ(Name(d->Clue2), "second");
}

TEST_F(AccessibilityTest, TheSocketComponentIsNotInTheTree) {
    // The other three flags prove that the walk reached real controls; without them an empty walk
    // would pass as "no socket seen".
    bool socketSeen = false;
    bool resultsSeen = false;
    bool urlListSeen = false;
    bool clueSeen = false;
    Walk(Accessible(d.window()), [&](QAccessibleInterface* i) {
        socketSeen |= i->object() == d->Sockets1;
        resultsSeen |= i->object() == d->ListBox1;
        urlListSeen |= i->object() == d->FileBox;
        clueSeen |= i->object() == d->Clue2;
        // Every child says who its parent is, so the bridge can walk either way.
        QAccessibleInterface* parent = i->parent();
        // The window's own parent lies above the start of the walk, so it is left out.
        if (parent != nullptr && i->object() != d.window()) {
            EXPECT_GE(parent->indexOfChild(i), 0) << i->object()->objectName().toStdString();
        }
    });
    EXPECT_FALSE(socketSeen) << "the socket component's empty control is listed";
    EXPECT_TRUE(resultsSeen);
    EXPECT_TRUE(urlListSeen);
    EXPECT_TRUE(clueSeen);
    // Asked for directly, the component still has an interface, but one marked invisible.
    EXPECT_TRUE(Accessible(d->Sockets1)->state().invisible);
}

TEST_F(AccessibilityTest, OnlyTheListInViewIsShowingAndOneLineHasTheFocus) {
    ScriptedServer found{"127.0.0.2", testserver::Reply("a needle in a page")};
    d.Open(dir.Write("list.url", "127.0.0.2/a\r\n127.0.0.2/b\r\n127.0.0.2/c\r\n"));
    // Keyboard focus needs an active window, so the activation comes before setFocus().
    d->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(d.window()));
    // The user has been on the URL list's second line.
    d->FileBox->setFocus();
    d->FileBox->SetItemIndex(1);
    // The steps build on one another: the scan brings ListBox1 into view in place of FileBox, and
    // Keep True brings FileBox back.
    const struct {
        const char* when;
        std::function<void()> act;
        TListBox* inView;
        TListBox* covered;
    } steps[] = {
        {"the URL list in view", [] {}, d->FileBox, d->ListBox1},
        {"after the scan",
         [this] {
             d.Type("needle");
             d.Scan();
         },
         d->ListBox1, d->FileBox},
        {"after Keep True", [this] { d->SaveTrue1->trigger(); }, d->FileBox, d->ListBox1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        step.act();
        EXPECT_FALSE(Accessible(step.inView)->state().invisible);
        EXPECT_TRUE(Accessible(step.covered)->state().invisible);
        QAccessibleInterface* hidden = Accessible(step.covered);
        for (int i = 0; i < hidden->childCount(); ++i) {
            // A covered list may still have a current line, as FileBox was given index 1 above,
            // but that line must not claim the focus.
            EXPECT_TRUE(hidden->child(i)->state().invisible) << "line " << i;
            EXPECT_FALSE(hidden->child(i)->state().focused) << "line " << i;
        }
        // In the whole window one line at most claims the focus, and only in the list in
        // view.
        std::vector<QAccessibleInterface*> focusedLines;
        Walk(Accessible(d.window()), [&](QAccessibleInterface* i) {
            if (i->role() == QAccessible::ListItem && i->state().focused) {
                focusedLines.push_back(i);
            }
        });
        EXPECT_LE(focusedLines.size(), 1u);
        for (QAccessibleInterface* line : focusedLines) {
            EXPECT_EQ(line->parent()->object(), step.inView);
            EXPECT_FALSE(line->state().invisible);
        }
    }
}

TEST_F(AccessibilityTest, TheWindowIsBusyWhileAScanRuns) {
    // The reply comes in pieces so that the scan is still running when the probe below looks at
    // the window.
    ScriptedServer slow{"127.0.0.2",
                        testserver::Pieces("a needle in a page", 4, std::chrono::milliseconds(20))};
    d.Open(dir.Write("list.url", "127.0.0.2/a\r\n"));
    d.Type("needle");
    EXPECT_FALSE(Accessible(d.window())->state().busy);
    bool busyDuringScan = false;
    // Set up before Scan(), which returns only when the scan is over. If the probe never ran,
    // busyDuringScan would stay false and the check below would fail.
    WhenReady(
        d.window(), [&] { return slow.Accepted() == 1; },
        [&] { busyDuringScan = Accessible(d.window())->state().busy; });
    d.Scan();
    EXPECT_TRUE(busyDuringScan);
    EXPECT_FALSE(Accessible(d.window())->state().busy);
    EXPECT_EQ(Accessible(d.window())->role(), QAccessible::Window);
}

}  // namespace
