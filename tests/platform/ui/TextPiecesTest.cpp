// The characters, words and sentences a screen reader asks for, before, at and after each
// offset, up to the end of the text and beyond it.
#include <gtest/gtest.h>

#include "platform/ui/TextPieces.h"

namespace {

TEST(TextPieces, GivesThePieceBeforeAtAndAfterEveryOffset) {
    constexpr auto kChar = QAccessible::CharBoundary;
    constexpr auto kWord = QAccessible::WordBoundary;
    constexpr auto kSentence = QAccessible::SentenceBoundary;
    const QString text = "welcome to nginx";  // "welcome", " ", "to", " ", "nginx"
    const QString two = "One here. Two there.";
    struct Case {
        QString text;
        int offset;
        QAccessible::TextBoundaryType boundary;
        TextSide side;
        int start;
        int end;
    };
    const Case cases[] = {
        {text, 0, kWord, TextSide::At, 0, 7},
        {text, 3, kWord, TextSide::At, 0, 7},
        {text, 7, kWord, TextSide::At, 7, 8},
        {text, 15, kWord, TextSide::At, 11, 16},
        // At the end: an empty piece there, the last word before it, nothing after it.
        {text, 16, kWord, TextSide::At, 16, 16},
        {text, 16, kWord, TextSide::Before, 11, 16},
        {text, 16, kWord, TextSide::After, -1, -1},
        {text, 13, kWord, TextSide::After, -1, -1},
        {text, 13, kWord, TextSide::Before, 10, 11},
        {text, 3, kWord, TextSide::After, 7, 8},
        {text, 3, kWord, TextSide::Before, -1, -1},
        {text, 16, kSentence, TextSide::At, 16, 16},
        {text, 16, kSentence, TextSide::Before, 0, 16},
        {text, 15, kChar, TextSide::At, 15, 16},
        {text, 15, kChar, TextSide::After, -1, -1},
        {text, 16, kChar, TextSide::Before, 15, 16},
        {two, 4, kSentence, TextSide::At, 0, 10},
        {two, 4, kSentence, TextSide::After, 10, 20},
        {two, 20, kSentence, TextSide::At, 20, 20},
        {two, 20, kSentence, TextSide::Before, 10, 20},
        {"", 0, kWord, TextSide::At, 0, 0},
        {"", 0, kWord, TextSide::Before, -1, -1},
        {"", 0, kWord, TextSide::After, -1, -1},
        {text, 17, kWord, TextSide::At, -1, -1},
        {text, -1, kWord, TextSide::At, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " at " + std::to_string(c.offset) + ", boundary " +
                     std::to_string(c.boundary) + ", side " +
                     std::to_string(static_cast<int>(c.side)));
        const TextPiece piece = FindTextPiece(c.text, c.offset, c.boundary, c.side);
        EXPECT_EQ(piece.start, c.start);
        EXPECT_EQ(piece.end, c.end);
    }
}

}  // namespace
