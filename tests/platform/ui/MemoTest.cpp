// The memo as its owner meets it: the lines it shows, added one by one or taken at once,
// and the text it puts on the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>
#include <QWidget>

#include "platform/rtl/Bytes.h"
#include "platform/ui/Memo.h"

namespace {

QString Shown(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& l : lines) {
        shown << rtl::Decode(l);
    }
    return shown.join('\n');
}

TEST(Memo, ShowsItsLinesTheSameWhetherAddedOneByOneOrTakenAtOnce) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"one"},
        {"", ""},
        {"", "second after an empty first"},
        {"caf\xc3\xa9", "caf\xe9 in Latin-1", "a\ttab", "last"},
    };
    for (const auto& lines : cases) {
        SCOPED_TRACE(Shown(lines).toStdString());
        TMemo added(nullptr);
        added.Add("left over from before");
        added.Clear();
        for (const std::string& l : lines) {
            added.Add(l);
        }
        TMemo taken(nullptr);
        taken.Add("left over from before");
        taken.Assign(lines);
        for (const TMemo* memo : {&added, &taken}) {
            EXPECT_EQ(memo->Lines(), lines);
            EXPECT_EQ(memo->toPlainText(), Shown(lines));
            EXPECT_FALSE(memo->document()->isUndoAvailable()) << "the program's lines undo";
        }
    }
}

TEST(Memo, CopiesEachLineWithCrLfToTheClipboardDecodedAsAWhole) {
    struct Case {
        std::vector<std::string> lines;
        QString copied;
    };
    const Case cases[] = {
        {{"first", "", "caf\xc3\xa9"}, QString::fromUtf8("first\r\n\r\ncaf\xc3\xa9\r\n")},
        // One line that is not UTF-8 makes the whole text Latin-1, as it always did.
        {{"caf\xc3\xa9", "caf\xe9"}, QString::fromLatin1("caf\xc3\xa9\r\ncaf\xe9\r\n")},
    };
    for (const Case& c : cases) {
        TMemo memo(nullptr);
        memo.Assign(c.lines);
        memo.Add("added");
        memo.CopyAllToClipboard();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copied + "added\r\n");
        EXPECT_EQ(memo.textCursor().selectedText().size(), memo.toPlainText().size())
            << "the whole text is selected";
    }
}

// A memo its owner hid (the staging memo of Copy) holds and copies its lines as a shown
// one does, and shows them once it is shown again.
TEST(Memo, AHiddenMemoCopiesItsLinesAndShowsThemWhenShown) {
    QWidget window;
    auto* memo = new TMemo(&window);
    memo->Add("shown before");
    window.show();
    memo->hide();
    const std::vector<std::string> lines = {"first", "caf\xc3\xa9"};
    memo->Assign(lines);
    memo->Add("added");
    memo->CopyAllToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QString::fromUtf8("first\r\ncaf\xc3\xa9\r\nadded\r\n"));
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"first", "caf\xc3\xa9", "added"}));
    memo->show();
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("first\ncaf\xc3\xa9\nadded"));
    memo->Add("after");
    EXPECT_EQ(memo->toPlainText(), QString::fromUtf8("first\ncaf\xc3\xa9\nadded\nafter"));
}

}  // namespace
