#include "check/ChunkSearch.h"

#include <algorithm>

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

bool SameUpper(const std::string& upper, std::string_view text) {
    return upper.size() == text.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char t, char u) { return AsciiUpper(t) == u; });
}

}  // namespace

ChunkSearch::ChunkSearch(std::string_view needle)
    : needle_(AsciiUpper(needle)), latin1_(Latin1Form(needle_)) {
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
    found_ = FindsFrom(needle_, unsearched) || (!latin1_.empty() && FindsFrom(latin1_, unsearched));
    keptSearched_ = true;
    Trim();
    return found_;
}

bool ChunkSearch::FindsFrom(const std::string& form, std::size_t start) const {
    if (form.empty()) {
        return false;
    }
    const std::size_t from = start >= form.size() - 1 ? start - (form.size() - 1) : 0;
    return window_.find(form, from) != std::string::npos;
}

void ChunkSearch::Reset() {
    window_.clear();
    found_ = false;
}

void ChunkSearch::Trim() {
    const std::size_t kept = Kept();
    if (window_.size() > kept) {
        window_.erase(0, window_.size() - kept);
    }
}
