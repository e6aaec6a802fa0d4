// The chunk search, fed a reply in chunks split anywhere, finds the text exactly when, and
// exactly at the chunk where, a plain search of the whole reply with ASCII case folding
// finds it, in its UTF-8 bytes or in its Windows-1252 bytes when it has them. A match of the
// Windows-1252 bytes whose last byte begins a whole UTF-8 character on the page is none; one
// whose last byte still waits for the bytes after it counts once they break the character,
// or at the reply's end. Some runs change the search text at a chunk boundary: the new text
// then counts from the bytes kept at the change on, and a match of the old one that waited
// counts no more.
#include "check/ChunkSearch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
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

using Ranges = std::vector<std::pair<unsigned char, unsigned char>>;

// The ranges the bytes after a UTF-8 lead byte may take, as the Unicode standard's table of
// well-formed sequences gives them; empty for a byte that leads nothing.
Ranges Continuations(unsigned char lead) {
    const std::pair<unsigned char, unsigned char> any{0x80, 0xBF};
    if (lead >= 0xC2 && lead <= 0xDF) {
        return Ranges{any};
    }
    if (lead == 0xE0) {
        return Ranges{{0xA0, 0xBF}, any};
    }
    if (lead == 0xED) {
        return Ranges{{0x80, 0x9F}, any};
    }
    if (lead >= 0xE1 && lead <= 0xEF) {
        return Ranges{any, any};
    }
    if (lead == 0xF0) {
        return Ranges{{0x90, 0xBF}, any, any};
    }
    if (lead == 0xF4) {
        return Ranges{{0x80, 0x8F}, any, any};
    }
    if (lead >= 0xF1 && lead <= 0xF3) {
        return Ranges{any, any, any};
    }
    return Ranges{};
}

// The Windows-1252 byte of a code point, or -1.
int Windows1252(std::uint32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<int>(code);
    }
    static const std::pair<std::uint32_t, int> kRow[] = {
        {0x20AC, 0x80}, {0x0081, 0x81}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84},
        {0x2026, 0x85}, {0x2020, 0x86}, {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89},
        {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C}, {0x008D, 0x8D}, {0x017D, 0x8E},
        {0x008F, 0x8F}, {0x0090, 0x90}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93},
        {0x201D, 0x94}, {0x2022, 0x95}, {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98},
        {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B}, {0x0153, 0x9C}, {0x009D, 0x9D},
        {0x017E, 0x9E}, {0x0178, 0x9F},
    };
    for (const auto& [c, byte] : kRow) {
        if (c == code) {
            return byte;
        }
    }
    return -1;
}

// The text's Windows-1252 bytes, read as plainly as they can be: every character decoded,
// each with a byte there and one beyond ASCII; a well-formed beginning of a character cut
// off at the end is left out. Empty when there is no such form.
std::string SingleBytes(const std::string& utf8) {
    std::string out;
    bool beyondAscii = false;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
            ++i;
            continue;
        }
        const Ranges ranges = Continuations(b);
        if (ranges.empty()) {
            return "";
        }
        std::uint32_t code = b & (0x3Fu >> ranges.size());
        std::size_t k = 0;
        for (; k < ranges.size() && i + 1 + k < utf8.size(); ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + 1 + k]);
            if (c < ranges[k].first || c > ranges[k].second) {
                return "";
            }
            code = (code << 6) | (c & 0x3Fu);
        }
        if (k < ranges.size()) {
            break;  // cut off by the end
        }
        const int byte = Windows1252(code);
        if (byte < 0) {
            return "";
        }
        beyondAscii = beyondAscii || byte > 0x7F;
        out.push_back(static_cast<char>(byte));
        i += 1 + ranges.size();
    }
    return beyondAscii ? out : "";
}

constexpr std::size_t kAtTheEnd = std::string::npos - 1;

// Where a match of the single-byte form that ends at `end` is known to be a find: the byte
// after the one that breaks the UTF-8 character its last byte would begin (or `end` when
// that byte begins none); npos when it begins a whole one; kAtTheEnd when the bytes before
// `to` do not tell.
std::size_t KnownAt(const std::string& reply, std::size_t end, std::size_t to) {
    const Ranges ranges = Continuations(static_cast<unsigned char>(reply[end - 1]));
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        if (end + k >= to) {
            return kAtTheEnd;
        }
        const auto c = static_cast<unsigned char>(reply[end + k]);
        if (c < ranges[k].first || c > ranges[k].second) {
            return end + k + 1;
        }
    }
    return ranges.empty() ? end : std::string::npos;
}

// Where the first find of either form of the text in reply[from..to) is known: the end of
// the bytes that make it one, kAtTheEnd for a match that only the end decides, or npos.
std::size_t FirstKnown(const std::string& reply, std::size_t from, std::size_t to,
                       const std::string& needle) {
    const std::string part = reply.substr(0, to);
    std::size_t first = MatchEnd(part, from, needle);
    const std::string single = SingleBytes(needle);
    if (single.empty()) {
        return first;
    }
    for (std::size_t at = from;;) {
        const std::size_t end = MatchEnd(part, at, single);
        if (end == std::string::npos || end > first) {
            break;
        }
        first = std::min(first, KnownAt(part, end, to));
        at = end - single.size() + 1;
    }
    return first;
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

    // The first chunk after which the text counts as found, ends.size() for a find that the
    // reply's end makes, or more for never.
    const auto chunkOf = [&ends](std::size_t known, std::size_t from) {
        if (known == kAtTheEnd) {
            return ends.size();
        }
        return static_cast<std::size_t>(
            std::lower_bound(ends.begin() + static_cast<std::ptrdiff_t>(from), ends.end(), known) -
            ends.begin());
    };
    std::size_t expected = ends.size() + 1;
    // A match of the old text that still waits at the change counts no more.
    const std::size_t firstKnown = FirstKnown(reply, 0, changeByte, needle);
    if (firstKnown != std::string::npos && (firstKnown != kAtTheEnd || !change)) {
        expected = chunkOf(firstKnown, 0);
    } else if (change) {
        const std::size_t kept = std::min(Kept(needle), Kept(newNeedle));
        const std::size_t from = changeByte > kept ? changeByte - kept : 0;
        const std::size_t known = FirstKnown(reply, from, reply.size(), newNeedle);
        if (known != std::string::npos) {
            expected = chunkOf(known, changeAt);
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
    Require(search.End() == (expected <= ends.size()));
    Require(search.Found() == (expected <= ends.size()));
    return 0;
}
