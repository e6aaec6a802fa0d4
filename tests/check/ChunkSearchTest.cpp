/*
 * Checks a search for a text in a stream that arrives in chunks, where the text may be split at
 * any byte and only ASCII letters match without regard to case. The table tests feed a list of
 * chunks and note the first one that completes the text. The others cover what is kept between
 * calls: the carried bytes, the needle and the found state. Reset clears the first and last of
 * these, while SetNeedle changes only the needle.
 */
#include "check/ChunkSearch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Runs through all 256 byte values, so bytes above 127, which may be parts of UTF-8 characters,
// are shown to pass unchanged.
TEST(AsciiUpperTest, TouchesOnlyAsciiLetters) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string upper = AsciiUpper(all);
    ASSERT_EQ(upper.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        // Lower and capital ASCII letters lie 32 apart: 'a' is 97 and becomes 65, 'A'. The range
        // is tested on the int, so the sign of char plays no part.
        const char expected = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : all[b];
        EXPECT_EQ(upper[b], expected) << "byte " << b;
    }
}

struct SearchCase {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::string needle;
    std::vector<std::string> chunks;
    int foundAt;  // the chunk after which the text is found, -1 for never
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const SearchCase& c, std::ostream* os) {
    *os << c.name;
}

class ChunkSearchTest : public testing::TestWithParam<SearchCase> {};

TEST_P(ChunkSearchTest, FindsTheTextInTheStream) {
    const SearchCase& c = GetParam();
    ChunkSearch search(c.needle);
    int foundAt = -1;
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
        const bool found = search.Feed(c.chunks[i]);
        EXPECT_EQ(found, search.Found());
        // Keeps only the first chunk that reports the find. For "hay nee" and "dle hay" the first
        // call gives false and the second true, so the result is 1.
        if (found && foundAt < 0) {
            foundAt = static_cast<int>(i);
        }
        // Once found, it stays found.
        EXPECT_EQ(found, foundAt >= 0);
    }
    EXPECT_EQ(foundAt, c.foundAt);
}

// A text of 255 bytes that repeats the alphabet, so its beginning recurs every 26 bytes and a
// partial match is common.
const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) {
        s.push_back(static_cast<char>('a' + i % 26));
    }
    return s;
}();

// Cuts the text into pieces of the given size, the last one shorter if need be. An empty text
// gives no pieces, and the size must not be 0, or the loop would never advance.
std::vector<std::string> Split(const std::string& text, std::size_t size) {
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < text.size(); i += size) {
        chunks.push_back(text.substr(i, size));
    }
    return chunks;
}

// The expected chunk follows from the lengths. A dot and 255 bytes make 256, and in pieces of 7
// the first 36 hold 252, so the end lies in chunk 36. With "xyz" on both sides the text ends at
// byte 258, in the second piece of 255. The 600 bytes split into 255, 255 and 90, so they are
// complete at chunk 2.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ChunkSearchTest,
    testing::Values(
        SearchCase{"FirstChunk", "needle", {"hay needle hay", "more"}, 0},
        SearchCase{"ThirdChunk", "needle", {"hay", "stack", "in the needle here", "x"}, 2},
        SearchCase{"AcrossTwoChunks", "needle", {"hay nee", "dle hay"}, 1},
        SearchCase{"AcrossThreeChunks", "a long needle", {"xx a l", "ong n", "eedle"}, 2},
        SearchCase{"OneByteChunks", "abc", {"x", "a", "b", "c", "d"}, 3},
        SearchCase{"EndsAChunk", "needle", {"hay", "needle"}, 1},
        SearchCase{"EmptyChunkBetween", "needle", {"nee", "", "dle"}, 2},
        SearchCase{"NotThere", "needle", {"needl", "x", "eedle"}, -1},
        SearchCase{"SplitWithGap", "needle", {"nee", "-", "dle"}, -1},
        SearchCase{"LowerInCapitals", "needle", {"<P>A NEEDLE!</P>"}, 0},
        SearchCase{"LowerInMixedCase", "needle", {"xNeEdLex"}, 0},
        SearchCase{"CapitalsInLower", "NEEDLE", {"a needle"}, 0},
        SearchCase{"CaseAcrossChunks", "NeedLe", {"xxNE", "EDLExx"}, 1},
        SearchCase{"Utf8CapitalVsLower", "\xc3\x89t\xc3\xa9", {"\xc3\xa9t\xc3\xa9"}, -1},
        SearchCase{"Utf8CapitalExact", "\xc3\x89t\xc3\xa9", {"x\xc3\x89T\xc3\xa9x"}, 0},
        SearchCase{"Latin1CapitalVsLower", "\xc9t\xe9", {"\xe9t\xe9"}, -1},
        SearchCase{"Latin1LowerVsCapital", "\xe9", {"\xc9"}, -1},
        SearchCase{"Latin1Exact", "\xc9t\xe9", {"\xc9T\xe9"}, 0},
        SearchCase{"NulBytes", "a\0b"s, {"xxA\0"s, "Bxx"}, 1},
        SearchCase{"NulIsNotSpace", "a\0b"s, {"a b"}, -1},
        SearchCase{"NulNotIgnored", "ab", {"a\0b"s}, -1},
        SearchCase{"EmptyNeverFound", "", {"anything", ""}, -1},
        SearchCase{"EmptyNeedleEmptyReply", "", {""}, -1}, SearchCase{"NoChunks", "needle", {}, -1},
        SearchCase{"LongerThanReply", "needle", {"need"}, -1},
        SearchCase{"Longest255InOneChunk", kLong, {kLong}, 0},
        SearchCase{"Longest255AcrossChunks", kLong, Split("xyz" + kLong + "xyz", 255), 1},
        SearchCase{"Longest255InSmallChunks", kLong, Split("." + kLong, 7), 36},
        SearchCase{"Longest255MissingOneByte", kLong, Split(kLong.substr(1), 100), -1},
        SearchCase{"LongerThan255", std::string(600, 'q'), Split(std::string(600, 'Q'), 255), 2}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// The halves "nee" and "dle" would match if joined, so the last Feed shows that the carried bytes
// are gone. The needle survives Reset and is held in capitals.
TEST(ChunkSearchTest, ResetForgetsTheBytesAndTheFind) {
    ChunkSearch search("needle");
    EXPECT_TRUE(search.Feed("a needle"));
    search.Reset();
    EXPECT_FALSE(search.Found());
    EXPECT_FALSE(search.Feed("nee"));
    search.Reset();
    EXPECT_FALSE(search.Feed("dle"));
    EXPECT_EQ(search.Needle(), "NEEDLE");
}

TEST(ChunkSearchTest, SameNeedleAgainKeepsTheCarriedBytes) {
    ChunkSearch search("needle");
    EXPECT_FALSE(search.Feed("xxNEE"));
    // The same text in other case counts as no change, so "NEE" is still there to join "DLE".
    search.SetNeedle("NeEdLe");
    EXPECT_TRUE(search.Feed("DLExx"));
}

// The program reads the search text afresh for every chunk; a changed text is looked for in
// the bytes kept from before the change and in everything after it.
struct ChangeCase {
    const char* name;
    std::string before;  // fed with the first text
    std::string after;   // fed with the new text
    bool found;
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class NeedleChangeTest : public testing::TestWithParam<ChangeCase> {};

TEST_P(NeedleChangeTest, NewTextIsSearchedInKeptBytes) {
    const ChangeCase& c = GetParam();
    // No row contains "zzz", so the first Feed finds nothing and leaves only its bytes behind.
    ChunkSearch search("zzz");
    EXPECT_FALSE(search.Feed(c.before));
    search.SetNeedle("needle");
    EXPECT_EQ(search.Feed(c.after), c.found);
}

// The dots set how far back the needle lies. With kMinKept - 6 of them the total is exactly
// kMinKept and the needle is whole; one more pushes out its first byte. With kMinKept - 3 only
// "dle" is left of it, which the new "dle" cannot complete.
INSTANTIATE_TEST_SUITE_P(
    Changes, NeedleChangeTest,
    testing::Values(ChangeCase{"Straddles", "hay nee", "dle", true},
                    ChangeCase{"AfterChange", "hay", "needle", true},
                    ChangeCase{"WhollyKept", "a needle", "", true},
                    ChangeCase{"JustKept", "needle" + std::string(ChunkSearch::kMinKept - 6, '.'),
                               "", true},
                    ChangeCase{"NoLongerKept",
                               "needle" + std::string(ChunkSearch::kMinKept - 5, '.'), "", false},
                    ChangeCase{"HalfKept", "needle" + std::string(ChunkSearch::kMinKept - 3, '.'),
                               "dle", false},
                    ChangeCase{"NowhereAtAll", "hay", "stack", false}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(ChunkSearchTest, FoundStaysFoundAcrossANeedleChange) {
    ChunkSearch search("needle");
    EXPECT_TRUE(search.Feed("needle"));
    // The find belongs to the stream, not to the needle, so only Reset takes it back, even though
    // "other" never occurs.
    search.SetNeedle("other");
    EXPECT_TRUE(search.Found());
    EXPECT_TRUE(search.Feed("x"));
}

TEST(ChunkSearchTest, ChangeToEmptyIsNeverFound) {
    ChunkSearch search("needle");
    EXPECT_FALSE(search.Feed("nee"));
    search.SetNeedle("");
    EXPECT_FALSE(search.Feed("dle"));
    search.SetNeedle("needle");
    // Bytes fed while the needle was empty are kept too, so "nee" and "dle" have joined, and an
    // empty chunk is enough to search them.
    EXPECT_TRUE(search.Feed(""));
}

}  // namespace
