#pragma once
// What assistive technology reads of a list box: a list whose children are its lines, each
// with its text as its name and what its owner says of it as its description. A list that is
// hidden, or that another control covers, is not showing, and neither is any line of it; a
// line has the focus only while its list has it and is in view, so that one line at most
// claims the focus in the whole window.
class QAccessibleInterface;
class TListBox;

QAccessibleInterface* MakeListBoxAccessible(TListBox* list);
