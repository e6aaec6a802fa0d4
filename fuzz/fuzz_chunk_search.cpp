// The chunk search, fed a reply in chunks split anywhere, finds the text exactly when, and
// exactly at the chunk where, a plain search of the whole reply with ASCII case folding
// finds it, in its UTF-8 bytes or in its Latin-1 bytes when it has them. Some runs change
// the search text at a chunk boundary: the new text then counts from the bytes kept at the
// change on.
#include "check/ChunkSearch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

char Fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

// The end of the first whole-buffer match of needle in reply[from..], or npos.
std::size_t MatchEnd(const std::string& reply, std::size_t from, const std::string& needle) {
    if (needle.empty()) {
        return std::string::npos;
    }
    const auto same = [](char a, char b) { return Fold(a) == Fold(b); };
    const auto begin = reply.begin() + static_cast<std::ptrdiff_t>(std::min(from, reply.size()));
    const auto it = std::search(begin, reply.end(), needle.begin(), needle.end(), same);
    return it == reply.end() ? std::string::npos
                             : static_cast<std::size_t>(it - reply.begin()) + needle.size();
}

// The text's Latin-1 bytes, read as plainly as they can be: every character decoded, none
// beyond U+00FF and one beyond ASCII; a character cut off at the end is left out when its
// lead says it would have been Latin-1. Empty when there is no such form.
std::string Latin1(const std::string& utf8) {
    std::string out;
    bool beyondAscii = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        std::size_t length = b < 0x80                 ? 1
                             : b >= 0xC2 && b <= 0xDF ? 2
                             : b >= 0xE0 && b <= 0xEF ? 3
                             : b >= 0xF0 && b <= 0xF4 ? 4
                                                      : 0;
        if (length == 0) {
            return "";
        }
        if (i + length > utf8.size()) {
            if (length == 2 && b <= 0xC3) {
                break;
            }
            return "";
        }
        if (length > 2) {
            return "";  // U+0800 and beyond, or an overlong form: no Latin-1 character
        }
        std::uint32_t code = length == 1 ? b : b & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80) {
                return "";
            }
            code = (code << 6) | (c & 0x3F);
        }
        if (code > 0xFF) {
            return "";
        }
        beyondAscii = beyondAscii || code > 0x7F;
        out.push_back(static_cast<char>(code));
        i += length;
    }
    return beyondAscii ? out : "";
}

// The end of the first find of either form of the text, or npos.
std::size_t FirstEnd(const std::string& reply, std::size_t from, const std::string& needle) {
    return std::min(MatchEnd(reply, from, needle), MatchEnd(reply, from, Latin1(needle)));
}

std::size_t Kept(const std::string& needle) {
    return needle.empty() ? ChunkSearch::kMinKept
                          : std::max(ChunkSearch::kMinKept, needle.size() - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    const bool change = (seed & 1) != 0;
    const std::string needle = provider.ConsumeRandomLengthString(600);
    const std::string newNeedle = change ? provider.ConsumeRandomLengthString(600) : "";
    const std::string reply = provider.ConsumeRemainingBytesAsString();

    // Chunk ends, from a small generator: mostly the socket's 255, or small, or empty.
    std::vector<std::size_t> ends;
    std::uint32_t state = seed | 1;
    for (std::size_t at = 0; at < reply.size();) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t chunk = (seed & 2) ? state % 256 : state % 8;
        at = std::min(reply.size(), at + chunk);
        ends.push_back(at);
    }
    ends.push_back(reply.size());  // one more, maybe empty, chunk at the end
    const std::size_t changeAt = change ? (seed >> 8) % ends.size() : ends.size();
    const std::size_t changeByte = changeAt == 0 ? 0 : ends[changeAt - 1];

    // The first chunk after which the text counts as found, or ends.size() for never.
    std::size_t expected = ends.size();
    const std::size_t firstEnd = FirstEnd(reply.substr(0, changeByte), 0, needle);
    if (firstEnd != std::string::npos) {
        expected = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), firstEnd) -
                                            ends.begin());
    } else if (change) {
        const std::size_t kept = std::min(Kept(needle), Kept(newNeedle));
        const std::size_t from = changeByte > kept ? changeByte - kept : 0;
        const std::size_t end = FirstEnd(reply, from, newNeedle);
        if (end != std::string::npos) {
            expected = static_cast<std::size_t>(
                std::lower_bound(ends.begin() + static_cast<std::ptrdiff_t>(changeAt), ends.end(),
                                 end) -
                ends.begin());
        }
    }

    ChunkSearch search(needle);
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (i == changeAt) {
            search.SetNeedle(newNeedle);
        }
        const bool found = search.Feed(std::string_view(reply).substr(begin, ends[i] - begin));
        begin = ends[i];
        Require(found == search.Found());
        Require(found == (i >= expected));
    }
    return 0;
}
