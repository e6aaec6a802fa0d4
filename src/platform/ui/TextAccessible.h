#pragma once
// The toolkit's own interface of an edit control, with the text questions that it answers
// wrongly or never answered anew: its line edit spins for good when asked for the word or
// sentence at the end of its text, asks after the last piece the same way, and gives its
// text attributes as empty runs that hold no character; its multi-line edit gives the
// first piece again when asked for the one before the first or after a piece. Everything
// else is the toolkit's own answer.
#include <QAccessible>

class QObject;

// For the accessibility factory: the interface of `object` with the text questions answered
// here, or nullptr while `object`'s own interface is being made (the toolkit's, wrapped).
QAccessibleInterface* MakeTextAccessible(QObject* object);
