#include "platform/help/HelpTextReading.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <set>

namespace {

// The positions at which a cell ends before another cell of its row.
std::set<int> CellEnds(const QTextDocument& document) {
    std::set<int> ends;
    std::vector<QTextFrame*> frames{document.rootFrame()};
    while (!frames.empty()) {
        QTextFrame* frame = frames.back();
        frames.pop_back();
        for (QTextFrame* child : frame->childFrames()) {
            frames.push_back(child);
        }
        auto* table = qobject_cast<QTextTable*>(frame);
        if (table == nullptr) {
            continue;
        }
        for (int row = 0; row < table->rows(); ++row) {
            for (int column = 0; column + 1 < table->columns(); ++column) {
                const QTextTableCell cell = table->cellAt(row, column);
                // A cell spanning to the row's end ends the row.
                if (cell.isValid() && cell.column() + cell.columnSpan() < table->columns()) {
                    ends.insert(cell.lastPosition());
                }
            }
        }
    }
    return ends;
}

bool IsMark(QChar c) {
    switch (c.unicode()) {
        case QChar::ParagraphSeparator:
        case QChar::LineSeparator:
        case 0xfdd0:  // the start of a frame (a table, a cell)
        case 0xfdd1:  // its end
            return true;
        default:
            return false;
    }
}

}  // namespace

THelpReading::THelpReading(const QTextDocument& document) {
    // The last position is the document's own last paragraph end, which nothing follows.
    const int positions = std::max(0, document.characterCount() - 1);
    const std::set<int> cellEnds = CellEnds(document);
    offsets_.reserve(static_cast<std::size_t>(positions) + 1);
    for (int p = 0; p < positions; ++p) {
        const QChar c = document.characterAt(p);
        QString read;
        if (cellEnds.count(p) != 0) {
            read = QStringLiteral(", ");
        } else if (IsMark(c)) {
            if (text_.endsWith(QLatin1String(", "))) {
                // An empty last cell: the row ends after the one before it.
                text_.chop(2);
                positions_.resize(positions_.size() - 2);
                read = QStringLiteral("\n");
            } else if (!text_.isEmpty() && !text_.endsWith(QLatin1Char('\n'))) {
                // One line break where marks meet, and none before the first line.
                read = QStringLiteral("\n");
            }
        } else if (c == QChar::Nbsp) {
            read = QStringLiteral(" ");
        } else {
            read = c;
        }
        // A mark read as nothing has the offset of the character after it.
        offsets_.push_back(static_cast<int>(text_.size()));
        for (int i = 0; i < read.size(); ++i) {
            positions_.push_back(p);
        }
        text_ += read;
    }
    offsets_.push_back(static_cast<int>(text_.size()));
    positions_.push_back(positions);
}

int THelpReading::Offset(int position) const {
    if (offsets_.empty()) {
        return 0;
    }
    const int last = static_cast<int>(offsets_.size()) - 1;
    return offsets_[static_cast<std::size_t>(std::clamp(position, 0, last))];
}

int THelpReading::Position(int offset) const {
    const int last = static_cast<int>(positions_.size()) - 1;
    return positions_[static_cast<std::size_t>(std::clamp(offset, 0, last))];
}

bool THelpReading::Row(const QTextDocument& document, int position, Span& row) {
    QTextCursor c(const_cast<QTextDocument*>(&document));
    c.setPosition(position);
    QTextTable* table = c.currentTable();
    if (table == nullptr) {
        return false;
    }
    const QTextTableCell cell = table->cellAt(position);
    if (!cell.isValid()) {
        return false;
    }
    const int r = cell.row();
    row.start = table->cellAt(r, 0).firstPosition();
    row.end = r + 1 < table->rows() ? table->cellAt(r + 1, 0).firstPosition()
                                    : table->cellAt(r, table->columns() - 1).lastPosition() + 1;
    return true;
}

THelpReading::Span THelpReading::Paragraph(const QTextDocument& document, int offset) const {
    const int size = Size();
    if (offset >= size) {
        return {size, size};
    }
    const int position = Position(offset);
    Span row{};
    if (Row(document, position, row)) {
        return {Offset(row.start), Offset(row.end)};
    }
    const QTextBlock block = document.findBlock(position);
    return {Offset(block.position()), Offset(block.position() + block.length())};
}

THelpReading::Span THelpReading::Line(const QTextDocument& document, int offset) const {
    // At the end, and in a table's row, a line is the paragraph.
    const int position = Position(offset);
    Span row{};
    if (offset >= Size() || Row(document, position, row)) {
        return Paragraph(document, offset);
    }
    const QTextBlock block = document.findBlock(position);
    // Laid out on demand, as a caret's move lays it out.
    if (block.layout()->lineCount() == 0 && document.documentLayout() != nullptr) {
        (void)document.documentLayout()->blockBoundingRect(block);
    }
    const QTextLayout* layout = block.layout();
    const int inBlock = position - block.position();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const bool last = i + 1 == layout->lineCount();
        if (inBlock < line.textStart() + line.textLength() || last) {
            const int start = block.position() + line.textStart();
            const int end = last ? block.position() + block.length()
                                 : block.position() + layout->lineAt(i + 1).textStart();
            return {Offset(start), Offset(end)};
        }
    }
    return {Offset(block.position()), Offset(block.position() + block.length())};
}
