#pragma once
// Ctrl+Left (with Shift, selecting) in an edit control moves to the start of the word before
// the caret, past any punctuation and spaces, as the desktop's own controls do: the toolkit
// stops at each punctuation mark, and a screen reader, which reads from the caret to the
// end of the word it lands in, says nothing when that is a mark at the end of the text
// ("needle." from its end). The words are those a screen reader is given (TextPieces.h).
// Once this is called, every line edit and multi-line edit of the application moves so.
void MoveToWordStarts();
