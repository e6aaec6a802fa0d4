#include "check/ChunkSearch.h"

#include <algorithm>

std::string AsciiUpper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        c = AsciiUpper(c);
    }
    return upper;
}

namespace {

constexpr std::size_t kChunk = 255;

bool SameUpper(const std::string& upper, std::string_view text) {
    return upper.size() == text.size() &&
           std::equal(text.begin(), text.end(), upper.begin(),
                      [](char t, char u) { return AsciiUpper(t) == u; });
}

}  // namespace

ChunkSearch::ChunkSearch(std::string_view needle) : needle_(AsciiUpper(needle)) {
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
    std::size_t from = 0;
    if (keptSearched_ && !needle_.empty()) {
        from = start >= needle_.size() - 1 ? start - (needle_.size() - 1) : 0;
    }
    if (!needle_.empty() && window_.find(needle_, from) != std::string::npos) {
        found_ = true;
    }
    keptSearched_ = true;
    Trim();
    return found_;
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
