#pragma once
// The help text as assistive technology reads it. A document's positions are its characters
// and the marks where a paragraph, a table or a table's cell ends; a reader gets characters
// alone, so each mark is read as what it stands for: a paragraph's end as a line break, a
// cell's end as ", " before the next cell of its row, a row's end as a line break. Nothing
// is read twice, and no line is empty: where marks meet (a table's end, and the empty
// paragraph after it) one line break is read.
//
// A row of a table is one line and one paragraph, its cells one after the other ("Ctrl+O,
// Open a URL list"), as the caret moves by rows; any other paragraph's lines are the lines
// the window shows.
#include <QString>
#include <vector>

class QTextDocument;

class THelpReading {
  public:
    explicit THelpReading(const QTextDocument& document);

    const QString& Text() const { return text_; }
    int Size() const { return static_cast<int>(text_.size()); }
    // Where the reader's offsets and the document's positions meet: a position's first
    // character (or, for a mark read as nothing, the character after it), and the position
    // a character was read from.
    int Offset(int position) const;
    int Position(int offset) const;

    struct Span {
        int start;
        int end;
    };
    // The line or the paragraph at an offset, as offsets: it ends where the next one starts,
    // its line break included. The document must be the one read.
    Span Line(const QTextDocument& document, int offset) const;
    Span Paragraph(const QTextDocument& document, int offset) const;

  private:
    // The row of a table at a position, as positions: from its first cell to the first of
    // the next row. False where the position is in no table.
    static bool Row(const QTextDocument& document, int position, Span& row);

    QString text_;
    std::vector<int> offsets_;    // for every position, and one past the last
    std::vector<int> positions_;  // for every offset, and one past the last
};
