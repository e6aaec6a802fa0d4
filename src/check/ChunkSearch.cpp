#include "check/ChunkSearch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = AsciiUpper(c);
    }
    return upper;
}

namespace {

// The characters of Windows-1252's bytes 0x80 to 0x9F; the rest of its bytes beyond ASCII
// are the characters of the same number, as in Latin-1.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The Windows-1252 byte of a character beyond ASCII, or -1 when it has none.
int SingleByteOf(char32_t c) {
    if (c >= 0xA0 && c <= 0xFF) {
        return static_cast<int>(c);
    }
    const auto at = std::find(kHighControls.begin(), kHighControls.end(), c);
    return at == kHighControls.end() ? -1 : 0x80 + static_cast<int>(at - kHighControls.begin());
}

// What follows a byte that could begin a UTF-8 character.
enum class Continuation : std::uint8_t {
    Whole,    // the continuation bytes it calls for: it begins a whole character
    Broken,   // a byte that cannot continue it: it begins none
    Pending,  // the bytes there are fit, and more are needed
};

// Whether the byte at `lead` (C2 to F4) begins a whole, well-formed UTF-8 character in
// `bytes`, as the Unicode standard's table of well-formed sequences has it (no overlong
// form, no surrogate, nothing beyond U+10FFFF).
Continuation Follows(std::string_view bytes, std::size_t lead) {
    const auto first = static_cast<unsigned char>(bytes[lead]);
    std::size_t calls = 1;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (first >= 0xE0 && first <= 0xEF) {
        calls = 2;
        low = first == 0xE0 ? 0xA0 : 0x80;
        high = first == 0xED ? 0x9F : 0xBF;
    } else if (first >= 0xF0) {
        calls = 3;
        low = first == 0xF0 ? 0x90 : 0x80;
        high = first == 0xF4 ? 0x8F : 0xBF;
    }
    for (std::size_t k = 1; k <= calls; ++k) {
        if (lead + k >= bytes.size()) {
            return Continuation::Pending;
        }
        const auto b = static_cast<unsigned char>(bytes[lead + k]);
        if (b < low || b > high) {
            return Continuation::Broken;
        }
        low = 0x80;
        high = 0xBF;
    }
    return Continuation::Whole;
}

// One character of a UTF-8 text.
struct Decoded {
    std::size_t length = 0;  // its bytes; 0 when they are no well-formed UTF-8
    char32_t c = 0;
    bool cut = false;  // a well-formed beginning that the text's end cut off
};

Decoded DecodeAt(std::string_view utf8, std::size_t at) {
    const auto first = static_cast<unsigned char>(utf8[at]);
    if (first < 0x80) {
        return {1, first, false};
    }
    if (first < 0xC2 || first > 0xF4) {
        return {};
    }
    switch (Follows(utf8, at)) {
        case Continuation::Broken:
            return {};
        case Continuation::Pending:
            return {utf8.size() - at, 0, true};
        case Continuation::Whole:
            break;
    }
    const std::size_t length = first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
    char32_t c = first & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        c = (c << 6) | (static_cast<unsigned char>(utf8[at + k]) & 0x3F);
    }
    return {length, c, false};
}

// How many bytes the two forms of a text begin with alike.
std::size_t Shared(const std::string& utf8, const std::string& single) {
    std::size_t n = 0;
    while (n < utf8.size() && n < single.size() && utf8[n] == single[n]) {
        ++n;
    }
    return n;
}

bool SameUpper(const std::string& upper, std::string_view text) {
    return upper.size() == text.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char t, char u) { return AsciiUpper(t) == u; });
}

constexpr std::size_t kChunk = 255;

// Where a match of `length` bytes must begin to reach into the bytes from `start` on.
std::size_t FirstReaching(std::size_t start, std::size_t length) {
    return start >= length - 1 ? start - (length - 1) : 0;
}

}  // namespace

std::string SingleByteForm(std::string_view utf8) {
    std::string single;
    bool beyondAscii = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const Decoded d = DecodeAt(utf8, i);
        if (d.length == 0) {
            return {};
        }
        if (d.cut) {
            break;  // the rest of this character was cut off
        }
        i += d.length;
        const char32_t c = d.c;
        if (c < 0x80) {
            single.push_back(static_cast<char>(c));
            continue;
        }
        const int byte = SingleByteOf(c);
        if (byte < 0) {
            return {};
        }
        single.push_back(static_cast<char>(byte));
        beyondAscii = true;
    }
    return beyondAscii ? single : std::string();
}

ChunkSearch::ChunkSearch(std::string_view needle) : needle_(AsciiUpper(needle)) {
    Encode();
    // Room for the kept bytes and one chunk as the socket delivers it, so that feeding such
    // chunks never allocates.
    window_.reserve(Kept() + kChunk);
}

void ChunkSearch::Encode() {
    single_ = SingleByteForm(needle_);
    shared_ = Shared(needle_, single_);
    const auto last = single_.empty() ? 0 : static_cast<unsigned char>(single_.back());
    singleEndsInLead_ = last >= 0xC2 && last <= 0xF4;
}

std::size_t ChunkSearch::Kept() const {
    return needle_.empty() ? kMinKept : std::max(kMinKept, needle_.size() - 1);
}

void ChunkSearch::SetNeedle(std::string_view needle, std::u16string_view source) {
    SetNeedle(needle);
    source_.assign(source);
    haveSource_ = true;
}

void ChunkSearch::SetNeedle(std::string_view needle) {
    haveSource_ = false;
    if (SameUpper(needle_, needle)) {
        return;
    }
    needle_ = AsciiUpper(needle);
    Encode();
    keptSearched_ = false;
    waiting_ = 0;
    window_.reserve(Kept() + kChunk);
    Trim();
}

bool ChunkSearch::Feed(std::string_view chunk) {
    if (found_) {
        return true;
    }
    const std::size_t start = window_.size();
    window_.append(chunk);
    std::transform(window_.begin() + static_cast<std::ptrdiff_t>(start), window_.end(),
                   window_.begin() + static_cast<std::ptrdiff_t>(start),
                   [](char c) { return AsciiUpper(c); });
    if (waiting_ != 0) {
        // The match that waited for these bytes: they tell, or it goes on waiting.
        const std::size_t end = start - waiting_ + 1;
        waiting_ = 0;
        found_ = SingleCounts(end);
    }
    // A find that ends in the kept bytes would have been made when they were fed, unless
    // the text has changed since: only the finds that reach into the new chunk are new.
    const std::size_t unsearched = keptSearched_ ? start : 0;
    found_ = found_ || Finds(unsearched);
    keptSearched_ = true;
    Trim();
    return found_;
}

bool ChunkSearch::End() {
    if (waiting_ != 0) {
        waiting_ = 0;
        found_ = true;
    }
    return found_;
}

bool ChunkSearch::SingleCounts(std::size_t end) {
    if (!singleEndsInLead_) {
        return true;
    }
    const std::size_t lead = end - 1;
    switch (Follows(window_, lead)) {
        case Continuation::Whole:
            return false;
        case Continuation::Broken:
            return true;
        case Continuation::Pending:
            waiting_ = window_.size() - lead;
            return false;
    }
    return false;
}

bool ChunkSearch::Finds(std::size_t start) {
    if (needle_.empty()) {
        return false;
    }
    const std::size_t from = FirstReaching(start, needle_.size());
    if (single_.empty()) {
        return FindsNeedleFrom(from);
    }
    // The single-byte form is the shorter: its matches that reach the new bytes begin at
    // `fromSingle` or later, and `from` is the earlier of the two.
    const std::size_t fromSingle = FirstReaching(start, single_.size());
    const std::string_view window(window_);
    if (shared_ != 0) {
        // Both forms begin alike up to the first character beyond ASCII that they write
        // differently: one pass looks for that beginning, and each place it is found is
        // compared with both forms.
        const std::string_view shared(needle_.data(), shared_);
        for (std::size_t at = window.find(shared, from); at != std::string_view::npos;
             at = window.find(shared, at + 1)) {
            const std::string_view rest = window.substr(at);
            if (rest.starts_with(needle_)) {
                return true;
            }
            if (at >= fromSingle && rest.starts_with(single_) &&
                SingleCounts(at + single_.size())) {
                return true;
            }
        }
        return false;
    }
    // The forms differ in their first byte: one pass looks for either.
    const char first = needle_.front();
    const char firstSingle = single_.front();
    for (std::size_t at = from; at < window.size(); ++at) {
        const char c = window[at];
        if (c == first && window.substr(at).starts_with(needle_)) {
            return true;
        }
        if (c == firstSingle && at >= fromSingle && window.substr(at).starts_with(single_) &&
            SingleCounts(at + single_.size())) {
            return true;
        }
    }
    return false;
}

void ChunkSearch::Reset() {
    window_.clear();
    found_ = false;
    waiting_ = 0;
}

// Sixteen places are looked at in one step: a place is a candidate only where both the
// text's first byte and its last byte are where they would be, and only candidates are
// compared whole. A page's text holds the first letter of most search texts on almost
// every line, and often their last one too, but seldom both at the text's length apart;
// the steps do not depend on the bytes seen, so no step waits for the one before.
bool ChunkSearch::FindsNeedleFrom(std::size_t from) const {
    const std::size_t n = needle_.size();
    const std::size_t size = window_.size();
    if (n == 0 || from + n > size) {
        return false;
    }
    const char* const window = window_.data();
    const char* const needle = needle_.data();
    const std::size_t lastPlace = size - n;
    const auto matchesAt = [&](std::size_t at) { return std::memcmp(window + at, needle, n) == 0; };
    using Lanes = unsigned char __attribute__((vector_size(16)));
    constexpr std::size_t kLanes = sizeof(Lanes);
    Lanes firsts;
    Lanes lasts;
    for (std::size_t k = 0; k < kLanes; ++k) {
        firsts[k] = static_cast<unsigned char>(needle[0]);
        lasts[k] = static_cast<unsigned char>(needle[n - 1]);
    }
    std::size_t at = from;
    // Each step reads up to the last byte of a match at its sixteenth place, which is in
    // the window while that place is one a match can begin at.
    for (; at + (kLanes - 1) <= lastPlace; at += kLanes) {
        Lanes begins;
        Lanes ends;
        std::memcpy(&begins, window + at, kLanes);
        std::memcpy(&ends, window + at + n - 1, kLanes);
        const auto candidates = (begins == firsts) & (ends == lasts);
        std::uint64_t halves[2];
        static_assert(sizeof halves == sizeof candidates);
        std::memcpy(halves, &candidates, sizeof halves);
        if ((halves[0] | halves[1]) == 0) {
            continue;
        }
        for (std::size_t k = 0; k < kLanes; ++k) {
            if (candidates[k] != 0 && matchesAt(at + k)) {
                return true;
            }
        }
    }
    for (; at <= lastPlace; ++at) {
        if (window[at] == needle[0] && window[at + n - 1] == needle[n - 1] && matchesAt(at)) {
            return true;
        }
    }
    return false;
}

void ChunkSearch::Trim() {
    const std::size_t kept = Kept();
    if (window_.size() > kept) {
        window_.erase(0, window_.size() - kept);
    }
}
