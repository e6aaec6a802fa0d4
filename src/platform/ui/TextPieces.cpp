#include "platform/ui/TextPieces.h"

#include <QTextBoundaryFinder>

namespace {

// The boundaries of the text of one kind, in order, with what the finder says of each.
template <typename Take>
void EachBoundary(const QString& text, QTextBoundaryFinder::BoundaryType type, Take take) {
    const int size = static_cast<int>(text.size());
    QTextBoundaryFinder finder(type, text);
    int last = 0;
    // Each step moves on by at least one character, and the finder says -1 past the end.
    for (int steps = 0; steps < size; ++steps) {
        const qsizetype at = finder.toNextBoundary();
        if (at <= last || at >= size) {
            break;
        }
        last = static_cast<int>(at);
        take(last, finder.boundaryReasons());
    }
}

// Where the pieces of the text begin and end, in order, from 0 to its size.
std::vector<int> Marks(const QString& text, QAccessible::TextBoundaryType boundary) {
    const int size = static_cast<int>(text.size());
    std::vector<int> marks{0};
    if (boundary == QAccessible::WordBoundary) {
        // What stands before the first word belongs to it.
        const std::vector<int> starts = WordStarts(text);
        marks.insert(marks.end(), starts.begin() + (starts.empty() ? 0 : 1), starts.end());
    } else {
        const auto type = boundary == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence
                                                                    : QTextBoundaryFinder::Grapheme;
        EachBoundary(text, type, [&marks](int at, QTextBoundaryFinder::BoundaryReasons reasons) {
            if (reasons & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem)) {
                marks.push_back(at);
            }
        });
    }
    if (size > 0) {
        marks.push_back(size);
    }
    return marks;
}

}  // namespace

bool FindsTextPieces(QAccessible::TextBoundaryType boundary) {
    return boundary == QAccessible::CharBoundary || boundary == QAccessible::WordBoundary ||
           boundary == QAccessible::SentenceBoundary || boundary == QAccessible::NoBoundary;
}

bool ResolveAskedOffset(int& offset, int size, int caret) {
    if (offset == -2) {
        offset = caret;
    } else if (offset == -1) {
        offset = size;
    }
    return offset >= 0 && offset <= size;
}

std::vector<int> WordStarts(const QString& text) {
    std::vector<int> starts;
    QTextBoundaryFinder first(QTextBoundaryFinder::Word, text);
    if (!text.isEmpty() && (first.boundaryReasons() & QTextBoundaryFinder::StartOfItem)) {
        starts.push_back(0);
    }
    EachBoundary(text, QTextBoundaryFinder::Word,
                 [&starts](int at, QTextBoundaryFinder::BoundaryReasons reasons) {
                     if (reasons & QTextBoundaryFinder::StartOfItem) {
                         starts.push_back(at);
                     }
                 });
    return starts;
}

TextPiece FindTextPiece(const QString& text, int offset, QAccessible::TextBoundaryType boundary,
                        TextSide side) {
    const int size = static_cast<int>(text.size());
    if (offset < 0 || offset > size) {
        return {};
    }
    if (boundary == QAccessible::NoBoundary) {
        return side == TextSide::At ? TextPiece{0, size} : TextPiece{};
    }
    const std::vector<int> marks = Marks(text, boundary);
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
