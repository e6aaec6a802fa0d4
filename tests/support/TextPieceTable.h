#pragma once
// What a screen reader must be answered about a text that is cut into known pieces: at every
// offset, the piece that holds its character (an empty piece at the end), the piece before
// that one and the piece after it, or none (-1, -1). A test writes the pieces out and asks
// its text every question; a piece dropped, cut elsewhere or moved shows as a fault.
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace piecetable {

enum class Side { Before, At, After };

struct Piece {
    int start = -1;
    int end = -1;
    QString text;
};

inline const char* SideName(Side side) {
    return side == Side::Before ? "before" : side == Side::At ? "at" : "after";
}

// The whole text of the pieces.
inline QString Joined(const std::vector<QString>& pieces) {
    QString all;
    for (const QString& p : pieces) {
        all += p;
    }
    return all;
}

// What must be answered at `offset` (0 to the text's size) of the text cut into `pieces`.
inline Piece Expected(const std::vector<QString>& pieces, int offset, Side side) {
    std::vector<int> marks{0};
    for (const QString& p : pieces) {
        marks.push_back(marks.back() + static_cast<int>(p.size()));
    }
    const int size = marks.back();
    std::size_t at = pieces.size();  // the empty piece at the end
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (offset < marks[i + 1]) {
            at = i;
            break;
        }
    }
    const auto piece = [&](std::size_t i) { return Piece{marks[i], marks[i + 1], pieces[i]}; };
    switch (side) {
        case Side::At:
            return at < pieces.size() ? piece(at) : Piece{size, size, QString()};
        case Side::Before:
            return at > 0 ? piece(at - 1) : Piece{};
        case Side::After:
            return at + 1 < pieces.size() ? piece(at + 1) : Piece{};
    }
    return {};
}

// Asks `ask` every question about every offset and says, one line for each, where its answer
// is not the piece it must be (at most `most` lines).
inline std::vector<std::string> Faults(const std::vector<QString>& pieces,
                                       const std::function<Piece(int, Side)>& ask,
                                       std::size_t most = 8) {
    std::vector<std::string> faults;
    const int size = static_cast<int>(Joined(pieces).size());
    for (int offset = 0; offset <= size; ++offset) {
        for (Side side : {Side::Before, Side::At, Side::After}) {
            const Piece want = Expected(pieces, offset, side);
            const Piece got = ask(offset, side);
            if (got.start != want.start || got.end != want.end || got.text != want.text) {
                if (faults.size() < most) {
                    faults.push_back(
                        "offset " + std::to_string(offset) + ", the piece " + SideName(side) +
                        ": " + std::to_string(got.start) + "-" + std::to_string(got.end) + " \"" +
                        got.text.toStdString() + "\", not " + std::to_string(want.start) + "-" +
                        std::to_string(want.end) + " \"" + want.text.toStdString() + "\"");
                } else {
                    return faults;
                }
            }
        }
    }
    return faults;
}

}  // namespace piecetable
