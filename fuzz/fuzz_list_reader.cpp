// The list file reader: fed in blocks split anywhere, it gives the lines that it gives for
// the whole buffer at once, and both are the lines of a plain byte-by-byte reading; so is
// the line where UTF-16 text breaks off.
#include "results/ListFileReader.h"
#include "support/ListRules.h"

#include <fuzzer/FuzzedDataProvider.h>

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string bytes = provider.ConsumeRemainingBytesAsString();

    ListFileReader whole;
    whole.Feed(bytes);
    whole.Finish();

    // Block sizes from a small generator, so that the splits vary without eating the input.
    std::uint32_t state = seed | 1;
    ListFileReader blocks;
    for (std::size_t at = 0; at < bytes.size();) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        const std::size_t block = (seed & 0x100) ? state % 5 : state % 300;
        blocks.Feed(std::string_view(bytes).substr(at, block));
        at += block;
    }
    blocks.Finish();

    Require(whole.Lines() == blocks.Lines());
    Require(whole.BrokenInLine() == blocks.BrokenInLine());
    const ListByRules plain = ListByTheRules(bytes);
    Require(whole.Lines() == plain.lines);
    Require(whole.BrokenInLine() == plain.brokenInLine);
    for (const std::string& line : whole.Lines()) {
        Require(line.size() <= ListFileReader::kMaxLine);
        Require(line.find_first_of("\r\n\x1a") == std::string::npos);
    }
    return 0;
}
