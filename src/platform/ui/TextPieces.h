#pragma once
// The characters, words and sentences of a text as a screen reader asks for them: the piece
// at an offset, the one before it and the one after it. Every answer comes from one pass
// over the text, so each question ends however the text ends.
//
// A word runs from the start of a word to the start of the next one, so that it holds the
// spaces and the punctuation after it ("needle. " of "needle. found"), as the word start
// boundary of the desktop's accessibility interface means it, and the only one of its word
// boundaries that the toolkit passes on (it answers both word boundaries with the word at
// an offset). A run of spaces is no word of its own; what stands before the first word
// belongs to it. A sentence runs likewise from one start to the next, and the pieces of
// either kind cover the whole text.
#include <QAccessible>
#include <QString>
#include <vector>

struct TextPiece {
    int start = -1;  // -1 for none
    int end = -1;
};

enum class TextSide { Before, At, After };

// Whether the pieces of this kind are found here (characters, words, sentences, and the
// whole text for no boundary); lines and paragraphs come from the control's own layout.
bool FindsTextPieces(QAccessible::TextBoundaryType boundary);

// The offset a reader asks about, as an offset of a text of `size` characters: -2 stands
// for the caret, -1 for the end. Whether it lies in the text (0 to its size).
bool ResolveAskedOffset(int& offset, int size, int caret);

// The piece of `text` at `offset` (0 to its size): the one that holds the character there,
// or an empty piece at the end; the piece that ends before that one begins; the piece that
// begins where it ends. None (-1, -1) when there is no such piece or the offset is outside.
// With no boundary the piece is the whole text, and there is none before or after it.
TextPiece FindTextPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                        TextSide side);

// Where the words of `text` start, in order: where a move to the previous word lands.
std::vector<int> WordStarts(const QString& text);
