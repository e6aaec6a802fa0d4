// The chunk search, fed a reply in chunks split anywhere, finds the text exactly when, and
// exactly at the chunk where, a plain search of the whole reply with ASCII case folding
// finds it. Some runs change the search text at a chunk boundary: the new text then counts
// from the bytes kept at the change on.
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
    const std::size_t firstEnd = MatchEnd(reply.substr(0, changeByte), 0, needle);
    if (firstEnd != std::string::npos) {
        expected = static_cast<std::size_t>(std::lower_bound(ends.begin(), ends.end(), firstEnd) -
                                            ends.begin());
    } else if (change) {
        const std::size_t kept = std::min(Kept(needle), Kept(newNeedle));
        const std::size_t from = changeByte > kept ? changeByte - kept : 0;
        const std::size_t end = MatchEnd(reply, from, newNeedle);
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
