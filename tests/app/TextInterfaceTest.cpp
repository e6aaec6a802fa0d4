// Every text of the program that a screen reader reads through the text interface answers
// every question about it, at every offset and for every kind of piece: the search box,
// the file dialog's name field, the About box, the help and the memos. A question that
// never returns freezes the program for good, so each one runs under a watchdog.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/AboutBox.h"
#include "platform/help/HelpViewer.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Memo.h"
#include "platform/ui/SpeedButton.h"
#include "support/TextPieceTable.h"
#include "support/Watchdog.h"
#include "support/WindowDriver.h"

namespace {

struct Named {
    std::string name;
    QAccessibleInterface* face;
};

std::string Describe(QAccessibleInterface* face) {
    QObject* o = face->object();
    std::string name = o != nullptr ? o->objectName().toStdString() : std::string();
    if (name.empty() && o != nullptr) {
        name = o->metaObject()->className();
    }
    return name + " \"" + face->text(QAccessible::Name).toStdString() + "\"";
}

// The interfaces with a text interface in the tree below `face`, as the bridge walks it.
void Collect(QAccessibleInterface* face, int depth, std::vector<Named>& out) {
    if (face == nullptr || !face->isValid() || depth > 12) {
        return;
    }
    if (face->textInterface() != nullptr) {
        out.push_back({Describe(face), face});
    }
    // A view's cells are many and hold no text interface of their own.
    const int children = std::min(face->childCount(), 100);
    for (int i = 0; i < children; ++i) {
        Collect(face->child(i), depth + 1, out);
    }
}

const std::map<QAccessible::TextBoundaryType, const char*> kBoundaries = {
    {QAccessible::CharBoundary, "char"},         {QAccessible::WordBoundary, "word"},
    {QAccessible::SentenceBoundary, "sentence"}, {QAccessible::ParagraphBoundary, "paragraph"},
    {QAccessible::LineBoundary, "line"},         {QAccessible::NoBoundary, "no boundary"},
};

enum class Side { Before, At, After };

struct Answer {
    QString text;
    int start = 0;
    int end = 0;
};

// What is wrong with the answer to a question about `offset` of `all`; empty when nothing.
std::string Fault(const Answer& a, const QString& all, int offset, Side side,
                  QAccessible::TextBoundaryType boundary) {
    const int n = static_cast<int>(all.size());
    if (a.start == -1 || a.end == -1) {
        if (a.start != a.end || !a.text.isEmpty()) {
            return "a piece that is none and something";
        }
        const bool piece = boundary != QAccessible::NoBoundary && offset < n;
        return side == Side::At && piece ? "no piece at a character" : "";
    }
    if (a.start < 0 || a.start > a.end || a.end > n) {
        return "a piece outside the text";
    }
    if (a.text != all.mid(a.start, a.end - a.start)) {
        return "a text that is not the text between its offsets";
    }
    if (boundary == QAccessible::NoBoundary) {
        return "";
    }
    // A line may leave out the line break that ends it, and a word the space after it.
    const bool space = offset < n && all[offset].isSpace() && a.end == offset;
    if (side == Side::At && offset < n && !(a.start <= offset && offset < a.end) && !space) {
        return "a piece at the offset that does not hold its character";
    }
    if (side == Side::Before && !a.text.isEmpty() && a.end > offset) {
        return "a piece before the offset that ends after it";
    }
    if (side == Side::After && !a.text.isEmpty() && a.start <= offset) {
        return "a piece after the offset that starts at or before it";
    }
    return "";
}

// Asks every question of the text interface about every offset of the text, each under the
// watchdog; returns what was wrong, one line for each fault.
std::vector<std::string> AskEverything(const Named& named, Watchdog& watchdog) {
    QAccessibleTextInterface* t = named.face->textInterface();
    std::vector<std::string> faults;
    const auto step = [&](int offset, const std::string& question) {
        watchdog.Enter(named.name + ", offset " + std::to_string(offset) + ": " + question);
    };
    const auto fault = [&](int offset, const std::string& question, const std::string& what) {
        if (!what.empty()) {
            faults.push_back("offset " + std::to_string(offset) + ", " + question + ": " + what);
        }
    };
    step(0, "characterCount and text");
    const int n = t->characterCount();
    const QString all = t->text(0, n);
    for (int offset = 0; offset <= n; ++offset) {
        for (const auto& [boundary, kind] : kBoundaries) {
            const std::pair<Side, const char*> sides[] = {
                {Side::Before, "before"}, {Side::At, "at"}, {Side::After, "after"}};
            for (const auto& [side, where] : sides) {
                const std::string question = std::string("the ") + kind + " " + where;
                step(offset, question);
                Answer a;
                a.start = a.end = -2;  // an answer that sets no offset is a fault
                if (side == Side::Before) {
                    a.text = t->textBeforeOffset(offset, boundary, &a.start, &a.end);
                } else if (side == Side::At) {
                    a.text = t->textAtOffset(offset, boundary, &a.start, &a.end);
                } else {
                    a.text = t->textAfterOffset(offset, boundary, &a.start, &a.end);
                }
                const std::string what = Fault(a, all, offset, side, boundary);
                fault(offset, question,
                      what.empty()
                          ? what
                          : what + " (" + std::to_string(a.start) + "-" + std::to_string(a.end) +
                                " \"" + a.text.toStdString() + "\")");
            }
        }
        step(offset, "the attributes");
        int start = -2;
        int end = -2;
        t->attributes(offset, &start, &end);
        // A reader walks the runs from the start: each must hold the character it was
        // asked about, or the walk ends short of the text.
        if (offset < n && !(start <= offset && offset < end)) {
            fault(offset, "the attributes",
                  "a run " + std::to_string(start) + "-" + std::to_string(end) +
                      " that does not hold the character");
        }
        step(offset, "the character and its place");
        if (t->text(offset, offset + 1) != all.mid(offset, 1)) {
            fault(offset, "the character", "not the text's");
        }
        (void)t->characterRect(offset);
    }
    watchdog.Leave();
    return faults;
}

// What the text interface answers, as a piece of the text table.
piecetable::Piece Ask(QAccessibleTextInterface* t, QAccessible::TextBoundaryType boundary,
                      int offset, piecetable::Side side) {
    piecetable::Piece p;
    p.start = p.end = -2;  // an answer that sets no offset is a fault
    switch (side) {
        case piecetable::Side::Before:
            p.text = t->textBeforeOffset(offset, boundary, &p.start, &p.end);
            break;
        case piecetable::Side::At:
            p.text = t->textAtOffset(offset, boundary, &p.start, &p.end);
            break;
        case piecetable::Side::After:
            p.text = t->textAfterOffset(offset, boundary, &p.start, &p.end);
            break;
    }
    return p;
}

// The control's text is the pieces, and every answer about it is the piece it must be.
void ExpectPieces(QWidget* control, QAccessible::TextBoundaryType boundary,
                  const std::vector<QString>& pieces) {
    const std::string kind = kBoundaries.at(boundary);
    SCOPED_TRACE(control->objectName().toStdString() + ", " + kind + "s");
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    QAccessibleTextInterface* t = face->textInterface();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->text(0, t->characterCount()).toStdString(),
              piecetable::Joined(pieces).toStdString());
    const auto ask = [&](int offset, piecetable::Side side) {
        return Ask(t, boundary, offset, side);
    };
    for (const std::string& fault : piecetable::Faults(pieces, ask)) {
        ADD_FAILURE() << fault;
    }
}

class TextInterfaceTest : public ::testing::Test {
  protected:
    // Asks every question of every text below the window, and of each named control
    // whether the walk reached it or not.
    void AskAll(QWidget* window, const std::vector<QWidget*>& named) {
        std::vector<Named> texts;
        Collect(QAccessible::queryAccessibleInterface(window), 0, texts);
        for (QWidget* w : named) {
            ASSERT_NE(w, nullptr);
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
            ASSERT_NE(face, nullptr) << w->objectName().toStdString();
            ASSERT_NE(face->textInterface(), nullptr)
                << w->objectName().toStdString() << " has no text interface";
            if (std::none_of(texts.begin(), texts.end(),
                             [face](const Named& t) { return t.face == face; })) {
                texts.push_back({Describe(face), face});
            }
        }
        for (const Named& text : texts) {
            SCOPED_TRACE(text.name);
            const std::vector<std::string> faults = AskEverything(text, watchdog);
            for (std::size_t i = 0; i < faults.size() && i < 5; ++i) {
                ADD_FAILURE() << faults[i];
            }
            EXPECT_TRUE(faults.empty()) << faults.size() << " faults";
        }
    }

    WindowDriver d;
    Watchdog watchdog{std::chrono::seconds(30)};
};

TEST_F(TextInterfaceTest, TheMainWindowsTextsAnswerAtEveryOffset) {
    const QString searches[] = {"", "needle", "welcome to nginx", "One sentence. And two!  Three"};
    for (const QString& search : searches) {
        SCOPED_TRACE(search.toStdString());
        d.Type(search);
        AskAll(d.window(), {d->SearchText, d->bMemo});
    }
}

// The answers are the pieces a reader must get: a word runs to the start of the next one,
// with its spaces and punctuation, and nothing is dropped or moved at the end.
TEST_F(TextInterfaceTest, TheMainWindowsTextsAreCutIntoThePiecesAReaderAsksFor) {
    d.Type("One sentence. And two!  Three");
    ExpectPieces(d->SearchText, QAccessible::WordBoundary,
                 {"One ", "sentence. ", "And ", "two!  ", "Three"});
    ExpectPieces(d->SearchText, QAccessible::SentenceBoundary,
                 {"One sentence. ", "And two!  ", "Three"});
    d.Type("needle.");
    ExpectPieces(d->SearchText, QAccessible::WordBoundary, {"needle."});
    ExpectPieces(d->SearchText, QAccessible::CharBoundary, {"n", "e", "e", "d", "l", "e", "."});
    d.Type(QString::fromUtf8("  caf\xc3\xa9 au lait"));
    ExpectPieces(d->SearchText, QAccessible::WordBoundary,
                 {QString::fromUtf8("  caf\xc3\xa9 "), "au ", "lait"});

    TMemo memo(d.window());
    memo.setObjectName("memo");
    memo.Assign({"Tarvolin checks every", "address.", "", "Last line"});
    memo.show();
    ExpectPieces(&memo, QAccessible::WordBoundary,
                 {"Tarvolin ", "checks ", "every\n", "address.\n\n", "Last ", "line"});
}

TEST_F(TextInterfaceTest, TheFileDialogsNameFieldsAnswerAtEveryOffset) {
    const struct {
        const char* dialog;
        std::function<void()> open;
    } dialogs[] = {
        {"File > Open", [this] { d->OpenItemClick(d->OpenBtn); }},
        {"a save dialog",
         [] {
             TFileDialog save(TFileDialog::Kind::Save, "SaveDialog");
             save.Filter = "URL files (*.url)|*.url";
             (void)save.Execute();
         }},
    };
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.dialog);
        ModalAnswerer answerer;
        answerer.Act([this](QWidget* w) {
            auto* shown = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(shown, nullptr);
            auto* name = shown->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(name, nullptr);
            for (const QString& typed : {QString("welcome to nginx.url"), QString("list")}) {
                SCOPED_TRACE(typed.toStdString());
                name->setText(typed);
                AskAll(shown, {name});
            }
            shown->reject();
        });
        dialog.open();
        EXPECT_EQ(answerer.Pending(), 0u) << "the dialog did not show";
    }
}

TEST_F(TextInterfaceTest, TheAboutBoxAndTheHelpAnswerAtEveryOffset) {
    TAboutbx about(d.window());
    about.SetDetails("Tarvolin v1.0", "Checks a list of web pages for a piece of text",
                     "Built on a rainy Tuesday. It rained on Wednesday too.");
    about.show();
    AskAll(&about, {about.Infobox, about.MoreBox});
    about.BMoreClick(about.BMore);
    AskAll(&about, {about.MoreBox});
    about.close();

    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 1));
    AskAll(&help, {help.findChild<QTextBrowser*>("HelpText")});
    help.close();
}

// Ctrl+Left lands on the start of a word as a reader is given it, past punctuation: landing
// on a final "." a screen reader reads from the caret to the end of its word, which is
// nothing but the mark, and says nothing.
TEST_F(TextInterfaceTest, CtrlLeftLandsOnTheStartOfTheWordBefore) {
    TMemo memo(d.window());
    memo.Assign({"Tarvolin checks", "pages, all."});
    memo.show();
    const auto caret = [](QWidget* w) {
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            return line->cursorPosition();
        }
        return static_cast<TMemo*>(w)->textCursor().position();
    };
    const struct {
        const char* name;
        QWidget* control;
        std::function<void()> fill;
        std::vector<int> lands;
    } cases[] = {
        {"the search box, a final mark", d->SearchText, [this] { d.Type("needle."); }, {0}},
        {"the search box, words and marks",
         d->SearchText,
         [this] { d.Type("welcome, to nginx."); },
         {12, 9, 0}},
        {"a memo across its lines",
         &memo,
         [&memo] { memo.moveCursor(QTextCursor::End); },
         {23, 16, 9, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.fill();
        c.control->setFocus();
        std::vector<int> lands;
        for (std::size_t i = 0; i < c.lands.size(); ++i) {
            QTest::keyClick(c.control, Qt::Key_Left, Qt::ControlModifier);
            lands.push_back(caret(c.control));
        }
        EXPECT_EQ(lands, c.lands);
        QTest::keyClick(c.control, Qt::Key_Left, Qt::ControlModifier);
        EXPECT_EQ(caret(c.control), 0) << "at the start it stays there";
    }
    // With Shift it selects up to the word's start.
    d.Type("needle.");
    QTest::keyClick(d->SearchText, Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(d->SearchText->selectedText(), "needle.");
}

// The help's table of keys is read row by row, each row one line with both its cells, as the
// caret moves by rows; no line is empty, and a cell's first character is one character.
TEST_F(TextInterfaceTest, TheHelpReadsEachRowOfATableAsOneLineWithItsCells) {
    TempDir dir;
    const std::string file = dir.Write("TEST.HLP",
                                       "@topic 0 Keys\n# Keys\n\nFirst paragraph.\n\n"
                                       "| Key | What it does |\n|---|---|\n"
                                       "| Ctrl+O | Open a list |\n| Esc | Stop it |\n\n"
                                       "Last one.\n");
    THelpViewer& help = THelpViewer::Instance();
    ASSERT_TRUE(help.ShowContext(file, 0));
    auto* text = help.findChild<QTextBrowser*>("HelpText");
    ExpectPieces(text, QAccessible::LineBoundary,
                 {"Keys\n", "First paragraph.\n", "Key, What it does\n", "Ctrl+O, Open a list\n",
                  "Esc, Stop it\n", "Last one."});
    ExpectPieces(text, QAccessible::ParagraphBoundary,
                 {"Keys\n", "First paragraph.\n", "Key, What it does\n", "Ctrl+O, Open a list\n",
                  "Esc, Stop it\n", "Last one."});
    ExpectPieces(text, QAccessible::WordBoundary,
                 {"Keys\n", "First ", "paragraph.\n", "Key, ", "What ", "it ", "does\n", "Ctrl+",
                  "O, ", "Open ", "a ", "list\n", "Esc, ", "Stop ", "it\n", "Last ", "one."});
    std::vector<QString> characters;
    for (const QChar c : QStringLiteral("Keys\nFirst paragraph.\nKey, What it does\nCtrl+O, Open a "
                                        "list\nEsc, Stop it\nLast one.")) {
        characters.emplace_back(c);
    }
    ExpectPieces(text, QAccessible::CharBoundary, characters);

    // The program's own help: the rows of its table of keys, and every line of every topic.
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(text)->textInterface();
    for (const int topic : {0, 1, 2}) {
        SCOPED_TRACE("topic " + std::to_string(topic));
        ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, topic));
        const int n = t->characterCount();
        for (int offset = 0; offset < n; ++offset) {
            const piecetable::Piece line =
                Ask(t, QAccessible::LineBoundary, offset, piecetable::Side::At);
            if (line.text.trimmed().isEmpty()) {
                ADD_FAILURE() << "an empty line at offset " << offset << ": " << line.start << "-"
                              << line.end;
                break;
            }
        }
    }
    ASSERT_TRUE(help.ShowContext(TARVOLIN_HELP_FILE, 0));
    const QString all = t->text(0, t->characterCount());
    for (const QString& row : {QStringLiteral("Key, What it does\n"),
                               QStringLiteral("Ctrl+O, Open a URL list; then the keys go to the "
                                              "search box\n"),
                               QStringLiteral("Alt+X, Ctrl+Q, Exit\n")}) {
        SCOPED_TRACE(row.toStdString());
        const int start = static_cast<int>(all.indexOf(row));
        ASSERT_GE(start, 0) << "the row is not read so";
        for (int offset = start; offset < start + row.size(); ++offset) {
            const piecetable::Piece line =
                Ask(t, QAccessible::LineBoundary, offset, piecetable::Side::At);
            EXPECT_EQ(line.text, row) << "at offset " << offset;
        }
        const piecetable::Piece first =
            Ask(t, QAccessible::CharBoundary, start, piecetable::Side::At);
        EXPECT_EQ(first.text, row.left(1));
    }
    help.close();
}

// A reader that reads a text in pieces of the same looks walks its attribute runs from the
// start, each run from the end of the one before, and reads what they cover: a run that
// holds no character ends the walk after the first letters.
TEST_F(TextInterfaceTest, AReaderWalkingTheAttributeRunsReadsTheWholeText) {
    TMemo memo(d.window());
    memo.Add("first line");
    memo.Add("second");
    ModalAnswerer answerer;
    QLineEdit* fileName = nullptr;
    std::string fileNameRead;
    const auto walk = [](QWidget* w) {
        QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(w)->textInterface();
        const int n = t->characterCount();
        QString read;
        for (int offset = 0, steps = 0; offset < n && steps <= n; ++steps) {
            int start = -1;
            int end = -1;
            t->attributes(offset, &start, &end);
            read += t->text(std::max(start, offset), end);
            offset = std::max(end, offset + 1);
        }
        return read.toStdString();
    };
    d.Type("welcome");
    EXPECT_EQ(walk(d->SearchText), "welcome");
    EXPECT_EQ(walk(&memo), "first line\nsecond");
    answerer.Act([&](QWidget* w) {
        fileName = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(fileName, nullptr);
        fileName->setText("needle.url");
        fileNameRead = walk(fileName);
        static_cast<QDialog*>(w)->reject();
    });
    d->OpenItemClick(d->OpenBtn);
    ASSERT_EQ(answerer.Pending(), 0u) << "the open dialog did not show";
    EXPECT_EQ(fileNameRead, "needle.url");
}

// A reader that reads a text line by line asks for the line after the one it has read, or
// before it going back: an empty line is a line of its own, and the walk goes on past it.
TEST_F(TextInterfaceTest, AReaderWalkingTheLinesReadsEveryLineBothWays) {
    const std::vector<std::string> lines = {"first", "", "", "last"};
    TMemo memo(d.window());
    memo.Assign(lines);
    memo.show();
    QAccessibleTextInterface* t = QAccessible::queryAccessibleInterface(&memo)->textInterface();
    const int n = t->characterCount();
    std::vector<std::string> forward;
    int start = -1;
    int end = -1;
    QString line = t->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
    for (int steps = 0; start >= 0 && steps <= n; ++steps) {
        forward.push_back(line.toStdString());
        line = t->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
    }
    EXPECT_EQ(forward, lines);
    std::vector<std::string> backward;
    line = t->textAtOffset(n, QAccessible::LineBoundary, &start, &end);
    for (int steps = 0; start >= 0 && steps <= n; ++steps) {
        backward.insert(backward.begin(), line.toStdString());
        line = t->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end);
    }
    EXPECT_EQ(backward, lines);
}

}  // namespace
