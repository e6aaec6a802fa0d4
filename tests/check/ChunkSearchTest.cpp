#include "check/ChunkSearch.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

TEST(AsciiUpperTest, TouchesOnlyAsciiLetters) {
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
    }
    const std::string upper = AsciiUpper(all);
    ASSERT_EQ(upper.size(), 256u);
    for (int b = 0; b < 256; ++b) {
        const char expected = (b >= 'a' && b <= 'z') ? static_cast<char>(b - 32) : all[b];
        EXPECT_EQ(upper[b], expected) << "byte " << b;
    }
}

struct SearchCase {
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
        if (found && foundAt < 0) {
            foundAt = static_cast<int>(i);
        }
        // Once found, it stays found.
        EXPECT_EQ(found, foundAt >= 0);
    }
    EXPECT_EQ(foundAt, c.foundAt);
}

const std::string kLong = [] {
    std::string s;
    for (int i = 0; i < 255; ++i) {
        s.push_back(static_cast<char>('a' + i % 26));
    }
    return s;
}();

// "Gr\u00f6\u00dfe" as UTF-8 and as Latin-1; the 'e' apart, as a hex escape would take it in.
const std::string kGroesse = "Gr\xc3\xb6\xc3\x9f" + "e"s;
const std::string kGroesseLatin1 = "Gr\xf6\xdf" + "e"s;

std::vector<std::string> Split(const std::string& text, std::size_t size) {
    std::vector<std::string> chunks;
    for (std::size_t i = 0; i < text.size(); i += size) {
        chunks.push_back(text.substr(i, size));
    }
    return chunks;
}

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
        SearchCase{"LongerThan255", std::string(600, 'q'), Split(std::string(600, 'Q'), 255), 2},
        // A text with accented letters, given as UTF-8, is found on a Latin-1 page too.
        SearchCase{"Utf8TextOnLatin1Page", kGroesse, {"<p>" + kGroesseLatin1 + "</p>"}, 0},
        SearchCase{"Utf8TextOnUtf8Page", kGroesse, {"<p>" + kGroesse + "</p>"}, 0},
        SearchCase{
            "Latin1PageAsciiLettersAnyCase", "gr\xc3\xb6\xc3\x9f" + "e"s, {"GR\xf6\xdf" + "E"s}, 0},
        SearchCase{"Latin1PageAccentedCapitalIsNotSmall",
                   "gr\xc3\xb6\xc3\x9f" + "e"s,
                   {"GR\xd6\xdf" + "E"s},
                   -1},
        SearchCase{
            "Latin1PageAcrossChunks", "caf\xc3\xa9 cr\xc3\xa8me", {"un caf\xe9 c", "r\xe8me"}, 1},
        SearchCase{
            "Latin1PageAccentSplitsNothing", "\xc3\xa9t\xc3\xa9", {"x\xe9", "t", "\xe9x"}, 2},
        SearchCase{
            "HalfOfEachFormIsNoFind", "\xc3\xa9\xc3\xa8", {"\xe9\xc3\xa8", "\xc3\xa9\xe8"}, -1},
        SearchCase{"NoBreakSpaceOnLatin1Page",
                   "a\xc2\xa0"
                   "b",
                   {"A\xa0"
                    "B"},
                   0},
        // U+00C3 is C3 in Latin-1 and C3 83 in UTF-8: the forms share their first byte.
        SearchCase{"FormsShareTheAccentsFirstByte", "\xc3\x83" + "b"s, {"x\xc3" + "Bx"s}, 0},
        // Latin-1 has no euro sign: such a text is looked for as UTF-8 only.
        SearchCase{"CharBeyondLatin1NotOnLatin1Page",
                   "caf\xc3\xa9 5\xe2\x82\xac",
                   {"caf\xe9 5\x80", "caf\xe9 5?"},
                   -1},
        SearchCase{"CharBeyondLatin1OnUtf8Page",
                   "caf\xc3\xa9 5\xe2\x82\xac",
                   {"caf\xc3\xa9 5\xe2\x82\xac"},
                   0},
        SearchCase{"Latin1FormLongestInSmallChunks", std::string(120, 'x') + "\xc3\xa9",
                   Split("." + std::string(120, 'X') + "\xe9.", 7), 17}),
    [](const testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// Every text of up to four letters from a small alphabet, against every stream of up to
// seven letters fed in chunks of one to four bytes: found exactly when the upper-cased
// stream holds the upper-cased text. Few letters make many near finds, where a search that
// moves ahead too far would miss one.
TEST(ChunkSearchTest, FindsWhatAPlainFindFindsInEveryShortStream) {
    const std::string letters = "abA";
    auto all = [&letters](std::size_t most) {
        std::vector<std::string> texts{""};
        for (std::size_t at = 0; at < texts.size(); ++at) {
            if (texts[at].size() < most) {
                for (const char c : letters) {
                    texts.push_back(texts[at] + c);
                }
            }
        }
        return texts;
    };
    const std::vector<std::string> needles = all(4);
    const std::vector<std::string> streams = all(7);
    for (std::size_t n = 1; n < needles.size(); ++n) {
        const std::string& needle = needles[n];
        for (const std::string& stream : streams) {
            const bool expected = AsciiUpper(stream).find(AsciiUpper(needle)) != std::string::npos;
            const std::size_t step = 1 + (stream.size() + needle.size()) % 4;
            ChunkSearch search(needle);
            for (std::size_t at = 0; at < stream.size(); at += step) {
                search.Feed(std::string_view(stream).substr(at, step));
            }
            ASSERT_EQ(search.Found(), expected) << needle << " in " << stream;
        }
    }
}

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
    ChunkSearch search("zzz");
    EXPECT_FALSE(search.Feed(c.before));
    search.SetNeedle("needle");
    EXPECT_EQ(search.Feed(c.after), c.found);
}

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

// A changed text is looked for in its Latin-1 form in the kept bytes as well.
TEST(ChunkSearchTest, ChangedTextFindsItsLatin1FormInKeptBytes) {
    ChunkSearch search("zzz");
    EXPECT_FALSE(search.Feed("un caf\xe9 cr"));
    search.SetNeedle("caf\xc3\xa9 cr\xc3\xa8me");
    EXPECT_FALSE(search.Feed("\xc3\xa8me"));
    search.Reset();
    EXPECT_FALSE(search.Feed("un caf\xe9 cr"));
    EXPECT_TRUE(search.Feed("\xe8me"));
}

struct FormCase {
    const char* name;
    std::string utf8;
    std::string latin1;  // empty: the text has no second form
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class Latin1FormTest : public testing::TestWithParam<FormCase> {};

TEST_P(Latin1FormTest, GivesTheLatin1BytesOfTheText) {
    EXPECT_EQ(Latin1Form(GetParam().utf8), GetParam().latin1);
    EXPECT_EQ(ChunkSearch(GetParam().utf8).Latin1Needle(), AsciiUpper(GetParam().latin1));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Latin1FormTest,
    testing::Values(FormCase{"Empty", "", ""}, FormCase{"AsciiHasNone", "welcome to nginx", ""},
                    FormCase{"AsciiControlAndNulHaveNone", "a\0\x7f"s, ""},
                    FormCase{"Accents", kGroesse, kGroesseLatin1},
                    FormCase{"FirstAndLastOfLatin1", "\xc2\x80\xc3\xbf", "\x80\xff"},
                    FormCase{"EuroSignHasNone", "caf\xc3\xa9 \xe2\x82\xac", ""},
                    FormCase{"GreekHasNone", "\xce\xb1", ""},
                    FormCase{"FourByteHasNone", "\xf0\x9f\x99\x82", ""},
                    FormCase{"Latin1BytesAreNoUtf8", "caf\xe9", ""},
                    FormCase{"OverlongIsNoUtf8", "\xc1\xa9", ""},
                    FormCase{"LoneContinuationIsNoUtf8", "\xc3\xa9\xa9", ""},
                    FormCase{"LeadWithoutContinuation", "\xc3(", ""},
                    FormCase{"CutCharacterLeftOut", "\xc3\xa9t\xc3\xa9\xc3", "\xe9t\xe9"},
                    FormCase{"CutLeavesOnlyAscii", "ab\xc3", ""},
                    FormCase{"CutCharacterBeyondLatin1", "\xc3\xa9\xe2\x82", ""}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

TEST(ChunkSearchTest, FoundStaysFoundAcrossANeedleChange) {
    ChunkSearch search("needle");
    EXPECT_TRUE(search.Feed("needle"));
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
    EXPECT_TRUE(search.Feed(""));
}

}  // namespace
