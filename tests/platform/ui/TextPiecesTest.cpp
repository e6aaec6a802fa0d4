// The characters, words and sentences a screen reader asks for, before, at and after each
// offset, up to the end of the text and beyond it.
#include <gtest/gtest.h>

#include "platform/ui/TextPieces.h"
#include "support/TextPieceTable.h"

namespace {

using piecetable::Side;

constexpr auto kChar = QAccessible::CharBoundary;
constexpr auto kWord = QAccessible::WordBoundary;
constexpr auto kSentence = QAccessible::SentenceBoundary;

TextSide ToTextSide(Side side) {
    return side == Side::Before ? TextSide::Before
           : side == Side::At   ? TextSide::At
                                : TextSide::After;
}

// Each text cut into the pieces a reader must get, at every offset and on every side.
TEST(TextPieces, CutEveryTextIntoThePiecesAReaderAsksFor) {
    const struct {
        QAccessible::TextBoundaryType boundary;
        std::vector<QString> pieces;
    } cases[] = {
        // A word holds the spaces after it; a space is no word of its own.
        {kWord, {"welcome ", "to ", "nginx"}},
        {kWord, {"One ", "sentence. ", "And ", "two!  ", "Three"}},
        // What stands before the first word belongs to it.
        {kWord, {"  hi ", "there"}},
        // Punctuation belongs to the word before it, also at the very end.
        {kWord, {"needle."}},
        {kWord, {QString::fromUtf8("café. "), "x"}},
        {kWord, {"a-", "b ", "c_d ", "3.14 ", "e's"}},
        {kWord, {"first\n", "second ", "line"}},
        // A text without a word is one piece.
        {kWord, {"... ,"}},
        {kWord, {"   "}},
        {kWord, {}},
        {kSentence, {"One here. ", "Two there."}},
        {kSentence, {"One sentence. ", "And two!  ", "Three"}},
        {kSentence, {"welcome to nginx"}},
        {kChar, {"n", "g", "x"}},
        {kChar, {QString::fromUtf8("e\xcc\x81"), "t", QString::fromUtf8("\xc3\xa9")}},
    };
    for (const auto& c : cases) {
        const QString text = piecetable::Joined(c.pieces);
        SCOPED_TRACE(text.toStdString() + ", boundary " + std::to_string(c.boundary));
        const auto ask = [&](int offset, Side side) {
            const TextPiece p = FindTextPiece(text, offset, c.boundary, ToTextSide(side));
            return piecetable::Piece{p.start, p.end,
                                     p.start < 0 ? QString() : text.mid(p.start, p.end - p.start)};
        };
        for (const std::string& fault : piecetable::Faults(c.pieces, ask)) {
            ADD_FAILURE() << fault;
        }
    }
}

TEST(TextPieces, AnOffsetOutsideTheTextHasNoPiece) {
    for (const int offset : {-1, 17, 100}) {
        for (const TextSide side : {TextSide::Before, TextSide::At, TextSide::After}) {
            const TextPiece p = FindTextPiece("welcome to nginx", offset, kWord, side);
            EXPECT_EQ(p.start, -1) << offset;
            EXPECT_EQ(p.end, -1) << offset;
        }
    }
}

TEST(TextPieces, WithNoBoundaryThePieceIsTheWholeText) {
    for (const int offset : {0, 7, 16}) {
        const TextPiece at =
            FindTextPiece("welcome to nginx", offset, QAccessible::NoBoundary, TextSide::At);
        EXPECT_EQ(at.start, 0);
        EXPECT_EQ(at.end, 16);
        for (const TextSide side : {TextSide::Before, TextSide::After}) {
            EXPECT_EQ(
                FindTextPiece("welcome to nginx", offset, QAccessible::NoBoundary, side).start, -1);
        }
    }
}

TEST(TextPieces, TheCaretAndTheEndStandForTheirOffsets) {
    const struct {
        int asked;
        bool inside;
        int offset;
    } cases[] = {{-2, true, 3},  {-1, true, 16},  {0, true, 0},
                 {16, true, 16}, {17, false, 17}, {-3, false, -3}};
    for (const auto& c : cases) {
        int offset = c.asked;
        EXPECT_EQ(ResolveAskedOffset(offset, 16, 3), c.inside) << c.asked;
        EXPECT_EQ(offset, c.offset) << c.asked;
    }
}

TEST(TextPieces, WordStartsAreWhereAMoveToThePreviousWordLands) {
    EXPECT_EQ(WordStarts("welcome to nginx"), (std::vector<int>{0, 8, 11}));
    EXPECT_EQ(WordStarts("needle."), (std::vector<int>{0}));
    EXPECT_EQ(WordStarts("  hi, there."), (std::vector<int>{2, 6}));
    EXPECT_EQ(WordStarts("... ,"), (std::vector<int>{}));
    EXPECT_EQ(WordStarts(""), (std::vector<int>{}));
}

}  // namespace
