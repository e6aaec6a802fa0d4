// The main window as the user finds it at start, and the commands that belong to it.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <fstream>

#include "app/Fwebscan.h"
#include "check/UrlRec.h"
#include "platform/help/HelpEngine.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Hints.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Memo.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/ModalAnswerer.h"

namespace {

// Each test starts from a newly built window that is already on the screen, so the start-up states
// checked below can't be coloured by an earlier test. TearDown also acts as a check: it fails a
// test that leaves a window open.
class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        window = new TFhtmlscanner();
        window->show();
        // A fatal failure here skips the test body, but TearDown still runs, so the window is
        // deleted either way.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override {
        delete window;
        // The engine installed by the help test captures that test's local vector by reference, so
        // it has to be dropped before a later test asks for help.
        SetHelpEngine(nullptr);
        // The viewer is reached through Instance() and not through the window, so deleting the
        // window can't be relied on to close it.
        THelpViewer::Instance().close();
        QApplication::processEvents();
        // Runs after the pending events have been handled, so that closes still in the queue don't
        // count as windows left open. The object name in the message tells which one stayed.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(w->isVisible()) << "left open: " << w->objectName().toStdString();
        }
    }
    // Searches the window's whole tree of children by object name and type. The ASSERT macros
    // can't be used in a function that returns a value, so a miss is recorded as a failure and the
    // caller still gets null.
    template <typename T>
    T* Find(const char* name) {
        T* w = window->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QWidget* Widget(const char* name) { return Find<QWidget>(name); }
    QAction* Action(const char* name) {
        // The loop body returns at once, so this yields the first action of that name; only an
        // empty list gets past it to the failure below.
        for (QAction* a : window->findChildren<QAction*>(name)) {
            return a;
        }
        ADD_FAILURE() << "no action " << name;
        return nullptr;
    }

    TFhtmlscanner* window = nullptr;
};

// The geometry is relative to the named parent, not to the window: SaveBtn at (10, 27) counts from
// the corner of SpeedPanel.
struct ControlCase {
    const char* name;
    const char* parent;
    QRect geometry;
    bool visible;
    bool enabled;
};

// Several controls share a place, so visibility matters as much as geometry. FileBox and ListBox1
// have the same rectangle, and Label1 (262 + 28) and StatusBar (268 + 22) both end at 290, the
// height of the client area; of these four only Label1 shows at the start.
TEST_F(MainWindowTest, EveryControlStartsAtItsPlaceInItsState) {
    const ControlCase cases[] = {
        {"Ptick", "ClientArea", {264, 152, 25, 25}, false, true},
        {"pCross", "ClientArea", {256, 174, 41, 27}, false, true},
        {"Label1", "ClientArea", {0, 262, 311, 28}, true, true},
        {"FileBox", "ClientArea", {8, 64, 297, 169}, false, true},
        {"StatusBar", "ClientArea", {0, 268, 311, 22}, false, true},
        {"Clue", "StatusBar", {0, 0, 97, 22}, false, true},
        {"Clue2", "StatusBar", {96, 0, 185, 22}, false, true},
        {"SpeedPanel", "ClientArea", {0, 0, 311, 57}, true, true},
        {"OpenBtn", "SpeedPanel", {10, 2, 25, 25}, true, true},
        {"SaveBtn", "SpeedPanel", {10, 27, 25, 25}, true, false},
        {"ExitBtn", "SpeedPanel", {259, 2, 46, 50}, true, true},
        {"findbutt", "SpeedPanel", {176, 2, 49, 50}, false, false},
        {"SpeedTrue", "SpeedPanel", {229, 27, 25, 25}, false, false},
        {"SpeedFalse", "SpeedPanel", {229, 2, 25, 25}, false, false},
        {"SearchText", "SpeedPanel", {40, 3, 129, 25}, false, true},
        {"ListBox1", "ClientArea", {8, 64, 297, 169}, false, false},
        {"Stop", "ClientArea", {40, 27, 129, 25}, false, true},
        {"bMemo", "ClientArea", {248, 160, 49, 89}, false, true},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = Widget(c.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget()->objectName().toStdString(), c.parent);
        EXPECT_EQ(w->geometry(), c.geometry);
        // Qt reports a widget as visible only if its parents are too, so Clue and Clue2 must read
        // false here whatever their own setting, because StatusBar is hidden.
        EXPECT_EQ(w->isVisible(), c.visible);
        EXPECT_EQ(w->isEnabled(), c.enabled);
    }
    EXPECT_EQ(window->windowTitle(), "Tarvolin");
    EXPECT_EQ(window->centralWidget()->size(), QSize(311, 290));
    EXPECT_EQ(window->pos(), QPoint(445, 127));
}

TEST_F(MainWindowTest, ControlsCarryTheirTextsPicturesAndFonts) {
    EXPECT_EQ(Find<QLabel>("Label1")->text(), "\"Round up the usual suspects...\"");
    EXPECT_TRUE(Find<QLabel>("Label1")->font().italic());
    EXPECT_EQ(Find<QLabel>("Label1")->font().pixelSize(), 16);
    EXPECT_EQ(Find<QLabel>("Label1")->palette().color(QPalette::WindowText), QColor(0x80, 0, 0x80));
    EXPECT_EQ(Find<QLineEdit>("SearchText")->text(), "SearchText");
    EXPECT_EQ(Find<QPushButton>("Stop")->text(), "Stop Scanning");
    EXPECT_FALSE(Find<QPushButton>("Stop")->icon().isNull());
    EXPECT_EQ(Find<TPanel>("Clue")->Caption(), " ");
    EXPECT_EQ(Find<TPanel>("Clue2")->Caption(), "");
    EXPECT_EQ(Find<TPanel>("StatusBar")->Caption(), "");
    EXPECT_EQ(Find<TMemo>("bMemo")->Lines(), (std::vector<std::string>{"bMem", "o"}));
    EXPECT_EQ(Find<TListBox>("ListBox1")->font().pixelSize(), 11);
    EXPECT_EQ(Find<TListBox>("FileBox")->font().pixelSize(), 12);
    EXPECT_EQ(window->Font.Name, "System");
    EXPECT_EQ(window->Font.Height, -13);

    for (const char* name : {"Ptick", "pCross"}) {
        SCOPED_TRACE(name);
        const QImage& bitmap = Find<TImage>(name)->Picture()->Bitmap;
        EXPECT_EQ(bitmap.size(), QSize(32, 16));
        // The mask drops the alpha byte of the pixel, so only red, green and blue are compared.
        EXPECT_EQ(bitmap.pixel(0, 0) & 0xFFFFFF, 0xC0C0C0u) << "silver background";
    }
    struct Strip {
        const char* name;
        int glyphs;
        QSize glyph;
    };
    for (const Strip& s : {Strip{"OpenBtn", 2, {20, 20}}, Strip{"SaveBtn", 2, {20, 20}},
                           Strip{"ExitBtn", 2, {20, 20}}, Strip{"findbutt", 4, {32, 32}},
                           Strip{"SpeedTrue", 2, {16, 16}}, Strip{"SpeedFalse", 2, {16, 16}}}) {
        SCOPED_TRACE(s.name);
        auto* b = Find<TSpeedButton>(s.name);
        EXPECT_EQ(b->NumGlyphs(), s.glyphs);
        EXPECT_EQ(b->Glyph(0).size(), s.glyph);
        // Ties the picture to the state: at the start OpenBtn is enabled and shows glyph 0, while
        // SaveBtn is disabled and shows glyph 1. For findbutt, which has four glyphs, the disabled
        // one is also number 1.
        EXPECT_EQ(b->GlyphIndex(), b->isEnabled() ? 0 : 1);
    }
}

TEST_F(MainWindowTest, AtStartUpTheScanStateIsZeroAndResultRowsAre16High) {
    // Fatal on purpose, since the lines below read through the pointer.
    ASSERT_NE(UrlRec, nullptr);
    EXPECT_EQ(UrlRec->Host, "");
    EXPECT_EQ(UrlRec->Path, "");
    EXPECT_FALSE(UrlRec->Found);
    EXPECT_FALSE(UrlRec->StopRequested());
    EXPECT_FALSE(UrlRec->Downloading);
    EXPECT_FALSE(UrlRec->DownloadFile.IsOpen());
    EXPECT_EQ(UrlRec->SessionState(), 0);
    EXPECT_FALSE(UrlRec->QuietErrors);
    EXPECT_EQ(Find<TListBox>("ListBox1")->ItemHeight(), 16);
}

struct MenuCase {
    const char* name;
    const char* caption;
    const char* menu;  // the object name of the menu that holds it
    bool enabled;
};

// The state is each action's own: ResultMenu is disabled at the start while the items in it are
// enabled, so enabling the menu is enough to make them usable.
TEST_F(MainWindowTest, MenusHoldEveryItemWithItsCaptionAndState) {
    const MenuCase cases[] = {
        {"FileMenu", "&File", "MainMenu", true},
        {"OpenItem", "&Open...", "FileMenu", true},
        {"SaveItem", "&Save...", "FileMenu", true},
        {"ExitItem", "E&xit", "FileMenu", true},
        {"ResultMenu", "&Result", "MainMenu", false},
        {"SaveTrue1", "Keep &True", "ResultMenu", true},
        {"SaveFalse1", "Keep &False", "ResultMenu", true},
        {"SaveSelected1", "Keep &Selected", "ResultMenu", true},
        {"DownloadFile2", "&Download File", "ResultMenu", true},
        {"CallBrowser1", "Call &Browser", "ResultMenu", true},
        {"Copy1", "&Copy", "ResultMenu", true},
        {"Options1", "&Options", "MainMenu", true},
        {"SetBrowser1", "Set &Browser", "Options1", true},
        {"ShowClues1", "Show &Clues", "Options1", true},
        {"Help1", "&Help", "MainMenu", true},
        {"HelpContents1", "&Help Contents", "Help1", true},
        {"About1", "&About...", "Help1", true},
        {"LaunchBrowser1", "&Launch Browser", "PopResult", true},
        {"Downloadfile1", "&Download File", "PopResult", true},
        {"Copy2", "&Copy", "PopResult", true},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.name);
        QAction* a = Action(c.name);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->text().toStdString(), c.caption);
        EXPECT_EQ(a->isEnabled(), c.enabled);
        // A menu and the action that opens it carry the same object name, and the type asked for
        // tells them apart: "FileMenu" is found as a QAction in its own row and as a QWidget when
        // it holds OpenItem.
        QWidget* holder = window->findChild<QWidget*>(c.menu);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->actions().contains(a));
    }
    const QList<QAction*> file = window->findChild<QMenu*>("FileMenu")->actions();
    // Three items and a separator, which sits at index 2 between Save and Exit. The Result menu
    // has six items and its separator at index 3, after the three Keep commands.
    ASSERT_EQ(file.size(), 4);
    EXPECT_TRUE(file[2]->isSeparator());
    const QList<QAction*> result = window->findChild<QMenu*>("ResultMenu")->actions();
    ASSERT_EQ(result.size(), 7);
    EXPECT_TRUE(result[3]->isSeparator());
    EXPECT_EQ(Action("ExitItem")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_X));
    EXPECT_TRUE(Action("ShowClues1")->isCheckable());
    EXPECT_FALSE(Action("ShowClues1")->isChecked());
}

// The tool tip and the hint line are separate parts of one hint, and either can be empty: OpenBtn
// has only a tool tip, Clue2 only a hint line.
TEST_F(MainWindowTest, HintsGiveTheToolTipsAndHintLines) {
    struct HintCase {
        const char* name;
        const char* toolTip;
        const char* hintLine;
    };
    const HintCase cases[] = {
        {"OpenBtn", "Open", ""},
        {"SaveBtn", "Save", ""},
        {"ExitBtn", "Exit", ""},
        {"findbutt", "find this text", "find this text"},
        {"SpeedTrue", "Keep ticked items", "Keep ticked items"},
        {"SpeedFalse", "Keep crossed items", "Keep crossed items"},
        {"SearchText", "Enter the text to search for", "Enter the text to search for"},
        {"Clue2", "", "Clues"},
        {"Label1", "", ""},
        {"FileBox", "", ""},
    };
    for (const HintCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* w = Widget(c.name);
        EXPECT_EQ(w->toolTip().toStdString(), c.toolTip);
        EXPECT_EQ(LongHint(HintOf(w)).toStdString(), c.hintLine);
    }
    struct MenuHint {
        const char* name;
        const char* hintLine;
    };
    for (const MenuHint& m :
         {MenuHint{"OpenItem", "Open a file"}, MenuHint{"SaveItem", "Save current file"},
          MenuHint{"ExitItem", "Exit application"}, MenuHint{"SaveTrue1", ""},
          MenuHint{"About1", ""}}) {
        SCOPED_TRACE(m.name);
        QAction* a = Action(m.name);
        auto* menu = qobject_cast<QMenu*>(a->parent());
        ASSERT_NE(menu, nullptr);
        // A text that no item uses is set first, so that an item with an empty hint line has to
        // clear it; otherwise an empty hint might just be left over.
        Application->SetHint("something else");
        // The signal is sent by hand, which tests the menu's connection without opening the menu
        // or moving the pointer.
        emit menu->hovered(a);
        EXPECT_EQ(Application->Hint().toStdString(), m.hintLine);
    }
}

TEST_F(MainWindowTest, TheHintLineShowsTheApplicationsHint) {
    Application->SetHint("Open a file");
    EXPECT_EQ(Find<TPanel>("StatusBar")->Caption(), "Open a file");
    Application->SetHint("");
    EXPECT_EQ(Find<TPanel>("StatusBar")->Caption(), "");
}

TEST_F(MainWindowTest, PointingAtAControlPutsItsHintLineInTheHintText) {
    Application->SetHint("stale");
    QWidget* clue2 = Widget("Clue2");
    // Clue2 is hidden at the start, so the clues are switched on and the events handled before its
    // place on the screen is worked out.
    window->findChild<QAction*>("ShowClues1")->trigger();
    QApplication::processEvents();
    QCursor::setPos(clue2->mapToGlobal(QPoint(5, 5)));
    Application->UpdateHintFromPointer();
    EXPECT_EQ(Application->Hint(), "Clues");
    QCursor::setPos(Widget("OpenBtn")->mapToGlobal(QPoint(5, 5)));
    // OpenBtn has a tool tip but no hint line, so moving onto it must empty the text that Clue2
    // left.
    Application->UpdateHintFromPointer();
    EXPECT_EQ(Application->Hint(), "");
}

TEST_F(MainWindowTest, ExitEndsTheProgramByEachOfItsWays) {
    struct Way {
        const char* name;
        std::function<void(TFhtmlscanner*)> exit;
    };
    const Way ways[] = {
        {"menu item", [](TFhtmlscanner* w) { w->findChild<QAction*>("ExitItem")->trigger(); }},
        {"Alt+X", [](TFhtmlscanner* w) { QTest::keyClick(w, Qt::Key_X, Qt::AltModifier); }},
        {"tool bar button",
         [](TFhtmlscanner* w) {
             QTest::mouseClick(w->findChild<QWidget*>("ExitBtn"), Qt::LeftButton);
         }},
        {"close box", [](TFhtmlscanner* w) { w->close(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Each way out uses up a window, so each gets its own beside the fixture's. Closing must
        // not delete it, because it is still read afterwards and deleted here.
        auto* w = new TFhtmlscanner();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // Qt matches a shortcut only in the active window, so Alt+X needs this.
        w->activateWindow();
        QApplication::setActiveWindow(w);
        way.exit(w);
        QApplication::processEvents();
        EXPECT_FALSE(w->isVisible());
        EXPECT_TRUE(Application->Terminated());
        delete w;
    }
}

// The exit ends the process, so the statement runs in a child process and has its own window
// instead of the fixture's. The timer fires inside Run(); code 3 means that Run() gave something
// other than 0 or that the window was still showing.
TEST(MainWindowExit, TheProgramEndsWithExitCodeZero) {
    PrepareExitTest();
    EXPECT_EXIT(
        {
            auto* w = new TFhtmlscanner();
            QTimer::singleShot(50, w, [w]() { w->ExitItemClick(w); });
            std::exit(Application->Run() == 0 && !w->isVisible() ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(MainWindowTest, BrowserCommandsShowTheNoticeAndStartNothing) {
    for (const char* item : {"CallBrowser1", "LaunchBrowser1"}) {
        SCOPED_TRACE(item);
        ModalAnswerer answerer;
        // The answer has to be set up before the trigger, since a modal box holds up the call
        // until it is closed.
        answerer.Press(QMessageBox::Ok);
        Action(item)->trigger();
        ASSERT_EQ(answerer.Seen().size(), 1u);
        const SeenBox& box = answerer.Seen()[0];
        EXPECT_EQ(box.text, "This feature is not yet available");
        EXPECT_EQ(box.caption, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
    }
}

TEST_F(MainWindowTest, SetBrowserDoesNothingAndShowsNothing) {
    ModalAnswerer answerer;
    answerer.Press(QMessageBox::Ok);
    Action("SetBrowser1")->trigger();
    // Gives a box that comes up late the time to be seen.
    QTest::qWait(100);
    EXPECT_TRUE(answerer.Seen().empty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The engine only records the call. The command sets HelpFile itself, so the lower-case name put
// in beforehand comes out as TARVOLIN.HLP in both the call and the property.
TEST_F(MainWindowTest, HelpContentsOpensTheHelpFileAtContextZero) {
    std::vector<std::tuple<std::string, unsigned, unsigned long>> calls;
    SetHelpEngine(
        [&calls](QWidget* owner, const std::string& file, unsigned command, unsigned long data) {
            EXPECT_EQ(owner, Application->MainForm);
            calls.emplace_back(file, command, data);
            return true;
        });
    Application->HelpFile = "tarvolin.hlp";
    Action("HelpContents1")->trigger();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<0>(calls[0]), "TARVOLIN.HLP");
    EXPECT_EQ(std::get<1>(calls[0]), HELP_CONTEXT);
    EXPECT_EQ(std::get<2>(calls[0]), 0u);
    EXPECT_EQ(Application->HelpFile, "TARVOLIN.HLP");
}

TEST_F(MainWindowTest, TheHelpViewerShowsTopicZeroOrSaysTheFileIsMissing) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    const QString folder = QDir::tempPath() + "/tarvolin-help-" + QString::number(getpid());
    QDir().mkpath(folder);
    const QString old = QDir::currentPath();
    // The help file is looked for in the current folder, so a new, empty one makes it missing for
    // the first half. The old folder is restored before this one is removed.
    QDir::setCurrent(folder);
    {
        ModalAnswerer answerer;
        answerer.Press(QMessageBox::Ok);
        Action("HelpContents1")->trigger();
        ASSERT_EQ(answerer.Seen().size(), 1u) << "a missing file is reported";
        EXPECT_TRUE(answerer.Seen()[0].text.contains("TARVOLIN.HLP"));
        EXPECT_FALSE(THelpViewer::Instance().isVisible());
    }
    {
        // The help file's name matches without regard to case.
        std::ofstream(folder.toStdString() + "/Tarvolin.hlp")
            << "@topic 0 Using Tarvolin\nOpen a **URL list**.\n@topic 5 Other\nelsewhere\n";
        Action("HelpContents1")->trigger();
        THelpViewer& viewer = THelpViewer::Instance();
        EXPECT_TRUE(viewer.isVisible());
        EXPECT_EQ(viewer.CurrentContext(), 0);
        EXPECT_EQ(viewer.windowTitle(), "Using Tarvolin");
        EXPECT_TRUE(
            viewer.findChild<QTextBrowser*>("HelpText")->toPlainText().contains("URL list"));
        viewer.close();
    }
    QDir::setCurrent(old);
    QDir(folder).removeRecursively();
}

// The same key is pressed twice and only the busy state differs: the count stays 0 while Stop is
// hidden and becomes 1 after LookBusy.
TEST_F(MainWindowTest, EscapeDoesNothingWhileStopIsHidden) {
    int stops = 0;
    QObject::connect(Find<QPushButton>("Stop"), &QPushButton::clicked, [&stops]() { ++stops; });
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(stops, 0);
    window->LookBusy(window);
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(stops, 1);
}

}  // namespace
