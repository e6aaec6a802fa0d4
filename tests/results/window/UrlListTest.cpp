// Opening a URL list, the search text, and the looks and clues around a scan.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include "check/UrlRec.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Picture.h"
#include "platform/ui/SpeedButton.h"
#include "support/ListRules.h"
#include "support/WindowDriver.h"

namespace {

// GoogleTest builds a new fixture for each TEST_F, so no window state or file passes from one test
// to the next. Tests write their input through dir, load it through d.Open or the form's own
// OpenItemClick, and read the list back with d.UrlList. The arrow on d reaches the form's controls
// directly.
class UrlListTest : public ::testing::Test {
  protected:
    WindowDriver d;
    TempDir dir;
};

// All encodings and line ends must give the same three entries. The blank middle line stays as an
// empty entry, while a line end after the last line adds none.
TEST_F(UrlListTest, LineEndsAndCtrlZLoadTheSameEntries) {
    const std::vector<std::string> expected = {"a.example/one", "", "b.example/two, title"};
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The byte-order mark and the Ctrl-Z stand in literals of their own because a hex escape
    // swallows every hex digit after it: joined up, the "a" or "c" of the next word would become
    // part of the escape.
    const Case cases[] = {
        {"CR LF", "a.example/one\r\n\r\nb.example/two, title\r\n"},
        {"LF", "a.example/one\n\nb.example/two, title\n"},
        {"CR", "a.example/one\r\rb.example/two, title\r"},
        {"no end at the end", "a.example/one\n\nb.example/two, title"},
        {"a UTF-8 byte-order mark first",
         "\xEF\xBB\xBF"
         "a.example/one\r\n\r\nb.example/two, title\r\n"},
        {"Ctrl-Z ends the text",
         "a.example/one\r\n\r\nb.example/two, title\r\n\x1a"
         "c.example/\r\n"},
        {"UTF-16, little-endian, as editors save \"Unicode\"",
         Utf16Bytes(u"a.example/one\r\n\r\nb.example/two, title\r\n", true)},
        {"UTF-16, big-endian", Utf16Bytes(u"a.example/one\n\nb.example/two, title", false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d.Open(dir.Write("list.url", c.bytes));
        EXPECT_EQ(d.UrlList(), expected);
    }
}

// The tail of an overlong line is dropped, not carried into another entry: of 300 x's the first
// 255 load and the other 45 appear nowhere.
TEST_F(UrlListTest, LinesOfAnyLengthLoadKeepingTheirFirst255Bytes) {
    const std::string longLine(300, 'x');
    // The lone CR must end the 5000-byte run even though the rest of the file uses CR LF, so
    // z.example/ comes out as an entry of its own.
    const std::string runWithoutLineFeed = std::string(5000, 'y') + "\r" + "z.example/";
    d.Open(dir.Write("long.url", longLine + "\r\n" + runWithoutLineFeed + "\r\n"));
    EXPECT_EQ(d.UrlList(), (std::vector<std::string>{std::string(255, 'x'), std::string(255, 'y'),
                                                     "z.example/"}));
}

TEST_F(UrlListTest, AMillionLinesLoad) {
    std::string bytes;
    bytes.reserve(45'000'000);
    for (int i = 0; i < 1'000'000; ++i) {
        bytes += "http://host" + std::to_string(i) + ".example/page.html, Title\r\n";
    }
    d.Open(dir.Write("big.url", bytes));
    // This stops the test on a wrong count, so the lookups below never ask for an index past the
    // end.
    ASSERT_EQ(d->FileBox->Count(), 1'000'000);
    EXPECT_EQ(d->FileBox->Item(0), "http://host0.example/page.html, Title");
    EXPECT_EQ(d->FileBox->Item(500'000), "http://host500000.example/page.html, Title");
    EXPECT_EQ(d->FileBox->Item(999'999), "http://host999999.example/page.html, Title");
}

TEST_F(UrlListTest, AFileThatCannotBeReadSaysSoAndKeepsTheOldLines) {
    d.Open(dir.Write("good.url", "kept.example/\n"));
    // A folder's name is no choice: the dialog opens the folder instead.
    for (const std::string& bad : {dir.Path("missing.url"), dir.Path("gone/list.url")}) {
        SCOPED_TRACE(bad);
        // The answers are queued before OpenItemClick because the dialogs are modal and need
        // answering while that call runs. A new answerer in each round keeps Seen to that round's
        // boxes: entry 0 is the file dialog, entry 1 the message.
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(bad).act).Press(QMessageBox::Ok);
        d->OpenItemClick(d->OpenItem);
        ASSERT_EQ(answerer.Seen().size(), 2u);
        const SeenBox& box = answerer.Seen()[1];
        EXPECT_EQ(box.text, "Cannot access that file");
        EXPECT_EQ(box.caption, " ");
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        EXPECT_EQ(d.UrlList(), std::vector<std::string>{"kept.example/"});
        EXPECT_TRUE(d->FileBox->isVisible());
        EXPECT_TRUE(d->SearchText->isEnabled());
    }
}

// A UTF-16 list that breaks off (cut short by a byte, or a surrogate without its partner)
// loads the lines before the break, and says where it is.
TEST_F(UrlListTest, AUtf16ListThatBreaksOffSaysWhereAndKeepsTheLinesBefore) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a byte left over",
         Utf16Bytes(u"caf\u00e9.example/\r\nb.example/", true) + "x",
         "The UTF-16 text of that file breaks off in line 2: the lines before it were loaded",
         {"caf\xc3\xa9.example/"}},
        {"half a character",
         Utf16Bytes(u"a/\nb/\n\xD83D"
                    u"c/\n",
                    false),
         "The UTF-16 text of that file breaks off in line 3: the lines before it were loaded",
         {"a/", "b/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Loading a good list first shows that the partial lines replace the old entries, unlike a
        // file that cannot be read, which leaves them in place.
        d.Open(dir.Write("good.url", "kept.example/\n"));
        ModalAnswerer answerer;
        answerer.Act(ChooseFile(dir.Write("list.url", c.bytes)).act).Press(QMessageBox::Ok);
        d->OpenItemClick(d->OpenItem);
        ASSERT_EQ(answerer.Seen().size(), 2u);
        const SeenBox& box = answerer.Seen()[1];
        EXPECT_EQ(box.text.toStdString(), c.text);
        EXPECT_EQ(box.caption, " ");
        EXPECT_EQ(box.icon, QMessageBox::NoIcon);
        EXPECT_EQ(box.buttons, QStringList{"OK"});
        EXPECT_EQ(d.UrlList(), c.lines);
        EXPECT_TRUE(d->SearchText->isEnabled());
    }
}

TEST_F(UrlListTest, OpeningASecondFileReplacesTheFirst) {
    d.Open(dir.Write("one.url", "1.example/\n2.example/\n"));
    d.Open(dir.Write("two.url", "3.example/\n"));
    EXPECT_EQ(d.UrlList(), std::vector<std::string>{"3.example/"});
}

// The dialog is cancelled here, so every change checked below comes from OpenItemClick itself and
// not from loading a file.
TEST_F(UrlListTest, OpenPreparesTheSearchWhetherConfirmedOrCancelled) {
    d->ListBox1->Add("result", d->Ptick->Picture());
    d->LookBusyFinished(d.window());
    // The list is filled directly because d.Open would already have prepared the search controls.
    d.window()->FileBox->Assign({"old.example/"});
    ModalAnswerer answerer;
    answerer.Act(CancelDialog().act);
    d->OpenItemClick(d->OpenBtn);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].objectName, "OpenDialog");
    EXPECT_FALSE(d->ListBox1->isVisible());
    EXPECT_TRUE(d->ListBox1->isEnabled());
    EXPECT_EQ(d.Results(), std::vector<std::string>{"result"}) << "results kept while hidden";
    EXPECT_TRUE(d->FileBox->isVisible());
    EXPECT_EQ(d.UrlList(), std::vector<std::string>{"old.example/"});
    EXPECT_EQ(d->SearchText->text(), "");
    EXPECT_TRUE(d->SearchText->isVisible());
    EXPECT_TRUE(d->SearchText->isEnabled());
    EXPECT_TRUE(d->findbutt->isVisible());
    // A text change enables this button, as the typing test shows, yet it has to end up disabled
    // after the start text is cleared.
    EXPECT_FALSE(d->findbutt->isEnabled());
    EXPECT_FALSE(d->SpeedTrue->isEnabled());
    EXPECT_FALSE(d->SpeedFalse->isEnabled());
    EXPECT_TRUE(d->SpeedTrue->isVisible()) << "clearing the start text ran the change handler";
    EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled()) << "Open leaves the Result menu";
}

TEST_F(UrlListTest, OpeningWithAnEmptySearchTextRunsNoChangeHandler) {
    // With signals blocked, emptying the field does not reach the change handler. Open then sets
    // an empty text over an empty one, for which QLineEdit emits no textChanged, so the two speed
    // buttons stay hidden.
    d->SearchText->blockSignals(true);
    d->SearchText->setText("");
    d->SearchText->blockSignals(false);
    d.Open(dir.Write("l.url", "a.example/\n"));
    EXPECT_FALSE(d->findbutt->isEnabled());
    EXPECT_FALSE(d->SpeedTrue->isVisible());
    EXPECT_FALSE(d->SpeedFalse->isVisible());
}

// The handler reacts to the change and not to the content: after "x" and Backspace the field is
// empty but the button stays enabled.
TEST_F(UrlListTest, TypingEnablesTheFindButtonEvenWhenEmptiedAgain) {
    d.Open(dir.Write("l.url", "a.example/\n"));
    QTest::keyClicks(d->SearchText, "x");
    EXPECT_TRUE(d->findbutt->isEnabled());
    QTest::keyClick(d->SearchText, Qt::Key_Backspace);
    EXPECT_EQ(d->SearchText->text(), "");
    EXPECT_TRUE(d->findbutt->isEnabled());
    EXPECT_FALSE(d->SpeedTrue->isEnabled());
}

TEST_F(UrlListTest, TheOpenDialogOffersTheUrlFilterAndProposesTheLastName) {
    const std::string path = dir.Write("l.url", "a.example/\n");
    d.Open(path);
    // A different filter is set beforehand, so the URL filter seen in the dialog must have been
    // put there by OpenItemClick.
    d->OpenDialog.Filter = "HTML files (*.htm)|*.htm |All Files (*.*)|*.*";
    ModalAnswerer answerer;
    QStringList filters;
    QStringList selected;
    // The dialog's state is copied out while it is still open, and reject then lets the modal call
    // return.
    answerer.Act([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        filters = dialog->nameFilters();
        selected = dialog->selectedFiles();
        dialog->reject();
    });
    d->OpenItemClick(d->OpenBtn);
    EXPECT_EQ(filters, (QStringList{"URL files (*.url)", "All Files (*.*)"}));
    EXPECT_EQ(selected, QStringList{QString::fromStdString(path)});
}

// One row gives a control's object name and its expected state after LookBusy, then after
// LookBusyFinished. For findbutt that is shown but disabled both times, since a finished scan does
// not enable the search again.
struct LookCase {
    const char* control;
    bool busyVisible, busyEnabled, idleVisible, idleEnabled;
};

TEST_F(UrlListTest, TheBusyAndIdleLooksSetEveryControlTheyName) {
    d.Open(dir.Write("l.url", "a.example/\n"));
    // Typing enables findbutt, so finding it disabled later is the work of the busy look and not
    // left over from opening the list.
    QTest::keyClicks(d->SearchText, "x");
    d->SaveBtn->setEnabled(true);
    const LookCase cases[] = {
        {"ListBox1", true, false, true, true},    {"Stop", true, true, false, true},
        {"SearchText", true, false, true, false}, {"findbutt", true, false, true, false},
        {"SpeedTrue", true, false, true, true},   {"SpeedFalse", true, false, true, true},
        {"FileBox", true, true, true, true},      {"OpenBtn", true, true, true, true},
        {"SaveBtn", true, true, true, true},      {"ExitBtn", true, true, true, true},
    };
    // The second round starts from the idle look with Stop disabled by the first, so LookBusy must
    // enable Stop again and not just show it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first" : "after a stop");
        d->LookBusy(d.window());
        EXPECT_EQ(d->ListBox1->cursor().shape(), Qt::WaitCursor);
        EXPECT_FALSE(d->ResultMenu->menuAction()->isEnabled());
        for (const LookCase& c : cases) {
            SCOPED_TRACE(c.control);
            // The names in the table must match the object names exactly: findChild returns null
            // for an unknown one, and the next lines use the pointer unchecked.
            QWidget* w = d->findChild<QWidget*>(c.control);
            EXPECT_EQ(w->isVisible(), c.busyVisible);
            EXPECT_EQ(w->isEnabled(), c.busyEnabled);
        }
        for (const char* menu : {"FileMenu", "Options1", "Help1"}) {
            EXPECT_TRUE(d->findChild<QMenu*>(menu)->menuAction()->isEnabled()) << menu;
        }
        d->Stop->setEnabled(false);  // as Stop leaves it
        d->LookBusyFinished(d.window());
        d->LookBusyFinished(d.window());  // twice is the same as once
        EXPECT_EQ(d->ListBox1->cursor().shape(), Qt::ArrowCursor);
        EXPECT_TRUE(d->ResultMenu->menuAction()->isEnabled());
        for (const LookCase& c : cases) {
            SCOPED_TRACE(c.control);
            QWidget* w = d->findChild<QWidget*>(c.control);
            EXPECT_EQ(w->isVisible(), c.idleVisible);
            // Stop was disabled by hand above and is hidden when idle, so its enabled state is not
            // compared.
            if (std::string(c.control) != "Stop") {
                EXPECT_EQ(w->isEnabled(), c.idleEnabled);
            }
        }
    }
}

TEST_F(UrlListTest, ShowCluesShowsAndHidesTheThreePanelsTogether) {
    d->Clue->SetCaption("Connecting");
    // The caption is set before the panel is first shown, to check that text written while hidden
    // is there once it appears.
    d->Clue2->SetCaption("written while hidden");
    d->ShowClues1->trigger();
    EXPECT_TRUE(d->ShowClues1->isChecked());
    for (TPanel* p : {d->StatusBar, d->Clue, d->Clue2}) {
        EXPECT_TRUE(p->isVisible()) << p->objectName().toStdString();
    }
    EXPECT_EQ(d->Clue2->Caption(), "written while hidden");
    // QRect::bottom is top plus height minus one, so adding 1 gives the first row below the label:
    // a label at 100 with height 20 has bottom 119, and the bar must start at 120.
    EXPECT_EQ(d->Label1->geometry().bottom() + 1, d->StatusBar->geometry().top())
        << "the caption label moves up above the status bar";
    d->ShowClues1->trigger();
    EXPECT_FALSE(d->ShowClues1->isChecked());
    for (TPanel* p : {d->StatusBar, d->Clue, d->Clue2}) {
        EXPECT_FALSE(p->isVisible()) << p->objectName().toStdString();
    }
}

}  // namespace
