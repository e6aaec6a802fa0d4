#include "check/ChunkSearch.h"

#include <algorithm>
#include <cstring>

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = AsciiUpper(c);
    }
    return upper;
}

std::string Latin1Form(std::string_view utf8) {
    std::string latin1;
    bool beyondAscii = false;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            latin1.push_back(static_cast<char>(lead));
            continue;
        }
        // U+0080 to U+00FF are the two-byte sequences that begin with C2 or C3; any other
        // lead is a character beyond Latin-1 or no UTF-8 at all.
        if (lead != 0xC2 && lead != 0xC3) {
            return {};
        }
        if (i + 1 == utf8.size()) {
            break;  // the rest of this character was cut off
        }
        const auto next = static_cast<unsigned char>(utf8[i + 1]);
        if ((next & 0xC0) != 0x80) {
            return {};
        }
        latin1.push_back(static_cast<char>(((lead & 0x03) << 6) | (next & 0x3F)));
        beyondAscii = true;
        ++i;
    }
    return beyondAscii ? latin1 : std::string();
}

namespace {

constexpr std::size_t kChunk = 255;

// How many bytes the two forms of a text begin with alike.
std::size_t Shared(const std::string& utf8, const std::string& latin1) {
    std::size_t n = 0;
    while (n < utf8.size() && n < latin1.size() && utf8[n] == latin1[n]) {
        ++n;
    }
    return n;
}

bool SameUpper(const std::string& upper, std::string_view text) {
    return upper.size() == text.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char t, char u) { return AsciiUpper(t) == u; });
}

}  // namespace

ChunkSearch::ChunkSearch(std::string_view needle)
    : needle_(AsciiUpper(needle)), latin1_(Latin1Form(needle_)), shared_(Shared(needle_, latin1_)) {
    PrepareSkips();
    // Room for the kept bytes and one chunk as the socket delivers it, so that feeding such
    // chunks never allocates.
    window_.reserve(Kept() + kChunk);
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
    latin1_ = Latin1Form(needle_);
    shared_ = Shared(needle_, latin1_);
    PrepareSkips();
    keptSearched_ = false;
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
    // A find that ends in the kept bytes would have been made when they were fed, unless
    // the text has changed since: only the finds that reach into the new chunk are new.
    const std::size_t unsearched = keptSearched_ ? start : 0;
    found_ = Finds(unsearched);
    keptSearched_ = true;
    Trim();
    return found_;
}

bool ChunkSearch::Finds(std::size_t start) const {
    if (needle_.empty()) {
        return false;
    }
    // The UTF-8 form is the longer, so a find of either form that reaches into the bytes
    // not yet searched begins here or later.
    const std::size_t from = start >= needle_.size() - 1 ? start - (needle_.size() - 1) : 0;
    if (latin1_.empty()) {
        return FindsNeedleFrom(from);
    }
    // Both forms begin alike up to the first accented letter: one pass looks for that
    // beginning, and each place it is found is compared with both forms.
    const std::string_view window(window_);
    const std::string_view shared(needle_.data(), shared_);
    if (shared.empty()) {
        return window.find(needle_, from) != std::string_view::npos ||
               window.find(latin1_, from) != std::string_view::npos;
    }
    for (std::size_t at = window.find(shared, from); at != std::string_view::npos;
         at = window.find(shared, at + 1)) {
        const std::string_view rest = window.substr(at);
        if (rest.starts_with(needle_) || rest.starts_with(latin1_)) {
            return true;
        }
    }
    return false;
}

void ChunkSearch::Reset() {
    window_.clear();
    found_ = false;
}

// Horspool's search: each place is compared from its last byte on, and the place moves on
// as far as that byte allows. A page's text holds the first letter of most search texts on
// almost every line, where a search that starts with it stops each time; the table of how
// far each byte moves comes with the text.
void ChunkSearch::PrepareSkips() {
    const std::size_t n = needle_.size();
    // A shorter move than the text allows is always safe: the table's moves stop at 255.
    auto move = [](std::size_t by) {
        return static_cast<std::uint8_t>(std::min<std::size_t>(by, 255));
    };
    skip_.fill(move(n));
    for (std::size_t i = 0; i + 1 < n; ++i) {
        skip_[static_cast<unsigned char>(needle_[i])] = move(n - 1 - i);
    }
}

bool ChunkSearch::FindsNeedleFrom(std::size_t from) const {
    const std::size_t n = needle_.size();
    const char* const window = window_.data();
    const char last = needle_[n - 1];
    for (std::size_t at = from; at + n <= window_.size();) {
        const char end = window[at + n - 1];
        if (end == last && window[at] == needle_[0] &&
            std::memcmp(window + at, needle_.data(), n - 1) == 0) {
            return true;
        }
        at += skip_[static_cast<unsigned char>(end)];
    }
    return false;
}

void ChunkSearch::Trim() {
    const std::size_t kept = Kept();
    if (window_.size() > kept) {
        window_.erase(0, window_.size() - kept);
    }
}
