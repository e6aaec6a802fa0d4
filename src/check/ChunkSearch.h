#pragma once
// Looks for the search text in a reply that arrives in chunks. ASCII letters match without
// regard to case; every other byte (accented letters, control and zero bytes) must match
// exactly.
//
// The search text comes as UTF-8. Many older servers send their pages in Latin-1, so a text
// with accented letters is looked for in both forms: its UTF-8 bytes, and its Latin-1 bytes
// when every character of it has one (Latin1Form). Either form found is a find. An ASCII
// text is one form only, and so is a text with a character beyond Latin-1 (a euro sign, a
// Greek letter) or bytes that are no UTF-8.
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
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Upper-cases the ASCII letters a to z only; every other byte stays as it is.
inline char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
std::string AsciiUpper(std::string_view text);

// The Latin-1 bytes of a UTF-8 text that holds a character beyond ASCII and none beyond
// U+00FF; empty for any other text (ASCII only, a character Latin-1 lacks, bytes that are
// not UTF-8). A lead byte at the very end whose character was cut off by the length limit
// of the text is left out, as the cut left out the rest of that character.
std::string Latin1Form(std::string_view utf8);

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
    // Its Latin-1 form, upper-cased; empty when it has none (Latin1Form).
    const std::string& Latin1Needle() const { return latin1_; }

    // Searches the chunk, with the kept bytes in front of it. Returns Found(). Once found,
    // further chunks are not looked at. An empty search text is never found.
    bool Feed(std::string_view chunk);
    bool Found() const { return found_; }

    // Forgets the bytes seen and the find, for the next reply; keeps the search text.
    void Reset();

  private:
    std::size_t Kept() const;
    void Trim();
    // Whether either form of the text ends in the window after `start`, the first byte not
    // yet searched for the present text.
    bool Finds(std::size_t start) const;
    // The search for the text in its one form, from `from` on, and the table it moves by.
    bool FindsNeedleFrom(std::size_t from) const;
    void PrepareSkips();

    std::string needle_;
    std::string latin1_;      // the needle's Latin-1 form, upper-cased; empty when none
    std::size_t shared_ = 0;  // the bytes both forms begin with alike
    std::array<std::uint8_t, 256> skip_{};  // how far a byte moves the search (Horspool)
    std::u16string source_;
    bool haveSource_ = false;
    std::string window_;  // the kept bytes, then the current chunk; upper-cased
    bool found_ = false;
    bool keptSearched_ = false;  // the kept bytes were searched for the present text
};
