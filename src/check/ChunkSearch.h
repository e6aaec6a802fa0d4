#pragma once
// Looks for the search text in a reply that arrives in chunks. ASCII letters match without
// regard to case; every other byte (accented letters, control and zero bytes) must match
// exactly.
//
// The search text comes as UTF-8. Many older servers send their pages in a single-byte
// form, labelled Latin-1 (ISO 8859-1) and read by every browser as Windows-1252, its
// superset that has "€", "‚", "„", "…", the curly quotes and dashes at 0x80 to 0x9F. So a
// text with a character beyond ASCII is looked for in both forms: its UTF-8 bytes, and its
// Windows-1252 bytes when every character of it has one (SingleByteForm). Either form found
// is a find. An ASCII text is one form only, and so is a text with a character that
// Windows-1252 lacks (a Greek letter) or bytes that are no UTF-8.
//
// A byte of the single-byte form can be the first byte of a UTF-8 character as well: "é" is
// E9 there, and E9 96 8B is "開". Where the single-byte form ends in such a byte (C2 to F4),
// a match is no find when that byte begins a whole UTF-8 character on the page, followed by
// the continuation bytes it calls for: "é" is not in "開", but "café" followed by a space,
// by "’s" (E9 92 73) or by the reply's end is. When the chunk ends before those bytes have
// come, the match waits for the next chunk (or for End); every other find is known at once.
//
// The search sees the reply as one stream: the last bytes of what it was fed are kept and
// put in front of the next chunk, so a text that the network split across chunks is still
// found, and so is a text longer than one chunk.
//
// The program reads the search text afresh for every chunk, so the text may change between
// chunks (SetNeedle). The kept bytes stay, and they are always at least the last
// kMinKept bytes seen: any new text of up to kMinKept + 1 bytes is then looked for in the
// kept bytes and in everything fed after the change, as if it had been the text all along
// for that stretch of the reply. A longer new text is looked for in the kept bytes that there
// are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Upper-cases the ASCII letters a to z only; every other byte stays as it is.
inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string AsciiUpper(std::string_view text);

// The Windows-1252 bytes of a UTF-8 text that holds a character beyond ASCII and none that
// Windows-1252 lacks; empty for any other text (ASCII only, a Greek letter, bytes that are
// not UTF-8). The five bytes that Windows-1252 leaves unassigned stand for U+0081, U+008D,
// U+008F, U+0090 and U+009D, as browsers read them. A character at the very end that was
// cut off by the length limit of the text is left out, as the cut left out its rest.
std::string SingleByteForm(std::string_view utf8);

class ChunkSearch {
  public:
    // Enough for the longest search text the edit hands over (255 bytes).
    static constexpr std::size_t kMinKept = 254;

    explicit ChunkSearch(std::string_view needle = {});

    // Cheap when the text is the one already set, so it may be called before every chunk.
    void SetNeedle(std::string_view needle);
    // The same, remembering the text as the edit held it before it was encoded, so that
    // the caller can tell an unchanged text without encoding it again (SameSource).
    void SetNeedle(std::string_view needle, std::u16string_view source);
    bool SameSource(std::u16string_view source) const { return haveSource_ && source == source_; }
    // The search text, upper-cased.
    const std::string& Needle() const { return needle_; }
    // Its single-byte form, upper-cased; empty when it has none (SingleByteForm).
    const std::string& SingleByteNeedle() const { return single_; }

    // Searches the chunk, with the kept bytes in front of it. Returns Found(). Once found,
    // further chunks are not looked at. An empty search text is never found.
    bool Feed(std::string_view chunk);
    // The reply has ended (or nothing more of it is wanted): a match that waited for the
    // bytes after it is a find, since none came. Returns Found().
    bool End();
    bool Found() const { return found_; }

    // Forgets the bytes seen and the find, for the next reply; keeps the search text.
    void Reset();

  private:
    std::size_t Kept() const;
    void Trim();
    void Encode();
    // Whether either form of the text ends in the window after `start`, the first byte not
    // yet searched for the present text. Notes a match that waits for more bytes.
    bool Finds(std::size_t start);
    // Whether a match of the single-byte form that ends at `end` counts; a match whose
    // last byte still waits for what follows it is noted and does not count yet.
    bool SingleCounts(std::size_t end);
    // The search for the text in its one form, from `from` on.
    bool FindsNeedleFrom(std::size_t from) const;

    std::string needle_;
    std::string single_;             // the needle's Windows-1252 form, upper-cased; empty when none
    std::size_t shared_ = 0;         // the bytes both forms begin with alike
    bool singleEndsInLead_ = false;  // its last byte could begin a UTF-8 character
    std::u16string source_;
    bool haveSource_ = false;
    std::string window_;  // the kept bytes, then the current chunk; upper-cased
    bool found_ = false;
    bool keptSearched_ = false;  // the kept bytes were searched for the present text
    // A match of the single-byte form whose last byte waits for the next bytes: how many
    // bytes of the window that byte and the ones after it are.
    std::size_t waiting_ = 0;
};
