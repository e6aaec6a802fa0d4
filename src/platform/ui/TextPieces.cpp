#include "platform/ui/TextPieces.h"

#include <QTextBoundaryFinder>
#include <vector>

namespace {

// Where the pieces of the text begin and end, in order, from 0 to its size.
std::vector<int> Marks(const QString& text, QTextBoundaryFinder::BoundaryType type) {
    const int size = static_cast<int>(text.size());
    std::vector<int> marks{0};
    QTextBoundaryFinder finder(type, text);
    // Each step moves on by at least one character, and the finder says -1 past the end.
    for (int steps = 0; steps < size; ++steps) {
        const qsizetype at = finder.toNextBoundary();
        if (at <= marks.back() || at >= size) {
            break;
        }
        const auto reasons = finder.boundaryReasons();
        if (reasons & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) {
            marks.push_back(static_cast<int>(at));
        }
    }
    if (size > 0) {
        marks.push_back(size);
    }
    return marks;
}

QTextBoundaryFinder::BoundaryType FinderType(QAccessible::TextBoundaryType boundary) {
    switch (boundary) {
        case QAccessible::WordBoundary:
            return QTextBoundaryFinder::Word;
        case QAccessible::SentenceBoundary:
            return QTextBoundaryFinder::Sentence;
        default:
            return QTextBoundaryFinder::Grapheme;
    }
}

}  // namespace

bool FindsTextPieces(QAccessible::TextBoundaryType boundary) {
    return boundary == QAccessible::CharBoundary || boundary == QAccessible::WordBoundary ||
           boundary == QAccessible::SentenceBoundary;
}

TextPiece FindTextPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                        TextSide side) {
    const int size = static_cast<int>(text.size());
    if (offset < 0 || offset > size) {
        return {};
    }
    const std::vector<int> marks = Marks(text, FinderType(boundary));
    // The piece that holds the offset: marks[i] <= offset < marks[i + 1]; at the end, the
    // empty piece after the last one.
    std::size_t at = marks.size() - 1;
    for (std::size_t i = 0; i + 1 < marks.size(); ++i) {
        if (offset < marks[i + 1]) {
            at = i;
            break;
        }
    }
    const auto piece = [&marks](std::size_t i) { return TextPiece{marks[i], marks[i + 1]}; };
    switch (side) {
        case TextSide::At:
            return at + 1 < marks.size() ? piece(at) : TextPiece{size, size};
        case TextSide::Before:
            return at > 0 ? piece(at - 1) : TextPiece{};
        case TextSide::After:
            return at + 2 < marks.size() ? piece(at + 1) : TextPiece{};
    }
    return {};
}
