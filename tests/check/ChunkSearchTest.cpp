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
    const char* name;
    std::string needle;
    std::vector<std::string> chunks;
    // The chunk after which the text is found, the number of chunks for a find that the
    // reply's end made, -1 for never.
    int foundAt;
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
    if (search.End() && foundAt < 0) {
        foundAt = static_cast<int>(c.chunks.size());
    }
    EXPECT_EQ(search.Found(), foundAt >= 0);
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

// "Gr\u00f6\u00dfe" as UTF-8 and as Latin-1; the 'e' apart, as a hex escape would take it in.
const std::string kGroesse = "Gr\xc3\xb6\xc3\x9f" + "e"s;
const std::string kGroesseLatin1 = "Gr\xf6\xdf" + "e"s;

// Cuts the text into pieces of the given size, the last one shorter if need be. An empty text
// gives no pieces, and the size must not be 0, or the loop would never advance.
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
        // Windows-1252 has the euro sign, the curly quotes and the dashes at 0x80 to 0x9F.
        SearchCase{"EuroSignOnWindows1252Page",
                   "caf\xc3\xa9 5\xe2\x82\xac",
                   {"caf\xe9 5\x80", "caf\xe9 5?"},
                   0},
        SearchCase{
            "EuroSignOnUtf8Page", "caf\xc3\xa9 5\xe2\x82\xac", {"caf\xc3\xa9 5\xe2\x82\xac"}, 0},
        SearchCase{"CurlyQuotesOnWindows1252Page",
                   "\xe2\x80\x9cquoted\xe2\x80\x9d",
                   {"say \x93QUOTED\x94 now"},
                   0},
        SearchCase{"EnDashAcrossChunks", "1\xe2\x80\x93" + "2"s, {"pages 1\x96", "2"}, 1},
        SearchCase{"CharacterWindows1252LacksNotInSingleBytes",
                   "\xce\xb1\xe2\x82\xac",
                   {"\x3f\x80", "\xe1\x80"},
                   -1},
        // A single-byte form that ends in a byte that could begin a UTF-8 character: "é" is
        // E9, and E9 96 8B is a whole character of a UTF-8 page ("開").
        SearchCase{"LeadByteBeginsAWholeCharacter", "\xc3\xa9", {"\xe9\x96\x8b"}, -1},
        SearchCase{"LeadByteBeforeASpace", "caf\xc3\xa9", {"un caf\xe9 noir"}, 0},
        SearchCase{"LeadByteBeforeAnApostrophe", "caf\xc3\xa9", {"caf\xe9\x92s"}, 0},
        SearchCase{"TextWithTheApostrophe", "caf\xc3\xa9\xe2\x80\x99s", {"caf\xe9\x92s"}, 0},
        SearchCase{"LeadByteAtTheEndOfTheReply", "caf\xc3\xa9", {"un caf\xe9"}, 1},
        SearchCase{"LeadByteEndsAChunkAndASpaceFollows", "caf\xc3\xa9", {"caf\xe9", " noir"}, 1},
        SearchCase{"ContinuationAcrossAChunksEnd", "\xc3\xa9", {"x\xe9", "\x96\x8b"}, -1},
        SearchCase{"ContinuationInThreeChunks", "\xc3\xa9", {"x\xe9", "\x96", "", "\x8b"}, -1},
        SearchCase{"ContinuationBrokenInTheNextChunk", "\xc3\xa9", {"x\xe9", "\x96", "x"}, 2},
        SearchCase{"ContinuationCutByTheEndOfTheReply", "\xc3\xa9", {"x\xe9", "\x96"}, 2},
        SearchCase{"WholeCharacterThenAFind", "\xc3\xa9", {"\xe9\x96\x8b caf\xe9!"}, 0},
        SearchCase{"WholeCharacterThenTheUtf8Form", "\xc3\xa9", {"\xe9\x96\x8b \xc3\xa9"}, 0},
        SearchCase{"LeadByteInsideTheTextIsNoMatter", "\xc3\xa9t\xc3\xa9", {"\xe9T\xe9 "}, 0},
        // The lead byte's own rules for what may follow it, as well-formed UTF-8 has them.
        SearchCase{"TwoByteLeadWhole", "\xc3\x82", {"\xc2\xa0"}, -1},
        SearchCase{"TwoByteLeadBroken",
                   "\xc3\x82",
                   {"\xc2"
                    "x"},
                   0},
        SearchCase{"E0WithAnOverlongSecondByte", "\xc3\xa0", {"\xe0\x80\x80"}, 0},
        SearchCase{"E0Whole", "\xc3\xa0", {"\xe0\xa4\x85"}, -1},
        SearchCase{"EDBeforeASurrogate", "\xc3\xad", {"\xed\xa0\x80"}, 0},
        SearchCase{"EDWhole", "\xc3\xad", {"\xed\x9f\xbf"}, -1},
        SearchCase{"F0Whole", "\xc3\xb0", {"\xf0\x9f\x99", "\x82"}, -1},
        SearchCase{"F0WithAnOverlongSecondByte", "\xc3\xb0", {"\xf0\x8f\xbf\xbf"}, 0},
        SearchCase{"F4Whole", "\xc3\xb4", {"\xf4\x8f\xbf\xbf"}, -1},
        SearchCase{"F4BeyondUnicode", "\xc3\xb4", {"\xf4\x90\x80\x80"}, 0},
        // F5 and beyond, and C0, C1, begin no UTF-8 character.
        SearchCase{"NoLeadByte", "\xc3\xb5", {"\xf5\x80\x80\x80"}, 0},
        SearchCase{"SingleByteFormLongestInSmallChunks", std::string(120, 'x') + "\xc3\xa9",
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

// The search looks at sixteen places at a time, in chunks of the socket's size. A text of
// every length up to past one step, put at every place of a reply of a few chunks, is found
// there; the same text with one byte between its first and last changed (whose first and
// last bytes still stand where a match's would) is never found, wherever it stands.
TEST(ChunkSearchTest, FindsTheTextAtEveryPlaceOfEveryStepAndNotItsNearMiss) {
    const std::string filler(700, '.');
    for (std::size_t length = 1; length <= 34; ++length) {
        std::string needle;
        for (std::size_t i = 0; i < length; ++i) {
            needle.push_back(static_cast<char>('a' + i % 26));
        }
        std::string nearMiss = needle;
        if (length >= 3) {
            nearMiss[length / 2] = '#';
        }
        for (std::size_t place = 0; place + length <= filler.size(); ++place) {
            for (const bool miss : {false, true}) {
                if (miss && length < 3) {
                    continue;
                }
                std::string stream = filler;
                stream.replace(place, length, miss ? nearMiss : AsciiUpper(needle));
                ChunkSearch search(needle);
                for (std::size_t at = 0; at < stream.size() && !search.Found(); at += 255) {
                    search.Feed(std::string_view(stream).substr(at, 255));
                }
                ASSERT_EQ(search.Found(), !miss)
                    << "length " << length << " at " << place << (miss ? ", near miss" : "");
            }
        }
    }
}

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

// A changed text is looked for in its single-byte form in the kept bytes as well.
TEST(ChunkSearchTest, ChangedTextFindsItsSingleByteFormInKeptBytes) {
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
    std::string single;  // empty: the text has no second form
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const FormCase& c, std::ostream* os) {
    *os << c.name;
}

class SingleByteFormTest : public testing::TestWithParam<FormCase> {};

TEST_P(SingleByteFormTest, GivesTheWindows1252BytesOfTheText) {
    EXPECT_EQ(SingleByteForm(GetParam().utf8), GetParam().single);
    EXPECT_EQ(ChunkSearch(GetParam().utf8).SingleByteNeedle(), AsciiUpper(GetParam().single));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SingleByteFormTest,
    testing::Values(FormCase{"Empty", "", ""}, FormCase{"AsciiHasNone", "welcome to nginx", ""},
                    FormCase{"AsciiControlAndNulHaveNone", "a\0\x7f"s, ""},
                    FormCase{"Accents", kGroesse, kGroesseLatin1},
                    FormCase{"FirstAndLastOfLatin1", "\xc2\xa0\xc3\xbf", "\xa0\xff"},
                    FormCase{"EuroSign", "caf\xc3\xa9 \xe2\x82\xac", "caf\xe9 \x80"},
                    // Every character that Windows-1252 puts at 0x80 to 0x9F.
                    FormCase{"TheHighControlsRow",
                             "\xe2\x82\xac\xe2\x80\x9a\xc6\x92\xe2\x80\x9e\xe2\x80\xa6"
                             "\xe2\x80\xa0\xe2\x80\xa1\xcb\x86\xe2\x80\xb0\xc5\xa0"
                             "\xe2\x80\xb9\xc5\x92\xc5\xbd\xe2\x80\x98\xe2\x80\x99"
                             "\xe2\x80\x9c\xe2\x80\x9d\xe2\x80\xa2\xe2\x80\x93\xe2\x80\x94"
                             "\xcb\x9c\xe2\x84\xa2\xc5\xa1\xe2\x80\xba\xc5\x93\xc5\xbe"
                             "\xc5\xb8",
                             "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92"
                             "\x93\x94\x95\x96\x97\x98\x99\x9a\x9b\x9c\x9e\x9f"},
                    // The five bytes Windows-1252 leaves free are those controls, as browsers
                    // read them; the other controls of U+0080 to U+009F have no byte.
                    FormCase{"UnassignedBytesAreTheirControls",
                             "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d", "\x81\x8d\x8f\x90\x9d"},
                    FormCase{"OtherHighControlHasNone", "\xc2\x80", ""},
                    FormCase{"GreekHasNone", "\xce\xb1", ""},
                    FormCase{"FourByteHasNone", "\xf0\x9f\x99\x82", ""},
                    FormCase{"Latin1BytesAreNoUtf8", "caf\xe9", ""},
                    FormCase{"OverlongIsNoUtf8", "\xc1\xa9", ""},
                    FormCase{"OverlongOfThreeBytesIsNoUtf8", "\xe0\x82\xac", ""},
                    FormCase{"SurrogateIsNoUtf8", "\xc3\xa9\xed\xa0\x80", ""},
                    FormCase{"LoneContinuationIsNoUtf8", "\xc3\xa9\xa9", ""},
                    FormCase{"LeadWithoutContinuation", "\xc3(", ""},
                    FormCase{"CutCharacterLeftOut", "\xc3\xa9t\xc3\xa9\xc3", "\xe9t\xe9"},
                    FormCase{"CutLeavesOnlyAscii", "ab\xc3", ""},
                    FormCase{"CutCharacterOfThreeBytesLeftOut", "\xc3\xa9\xe2\x82", "\xe9"},
                    FormCase{"CutCharacterOfFourBytesLeftOut", "\xc3\xa9\xf0\x9f\x99", "\xe9"}),
    [](const testing::TestParamInfo<FormCase>& info) { return std::string(info.param.name); });

// A match that waits for the bytes after it belongs to the text it was made for.
TEST(ChunkSearchTest, AChangedTextForgetsTheMatchThatWaited) {
    ChunkSearch search("caf\xc3\xa9");
    EXPECT_FALSE(search.Feed("un caf\xe9"));
    search.SetNeedle("th\xc3\xa9");
    EXPECT_FALSE(search.End());
    // The same text again: the match waits afresh, and the reply's end makes it a find.
    search.Reset();
    search.SetNeedle("caf\xc3\xa9");
    EXPECT_FALSE(search.Feed("un caf\xe9"));
    search.SetNeedle("CAF\xc3\xa9");
    EXPECT_TRUE(search.End());
    // A new text whose own match waits in the kept bytes.
    search.Reset();
    EXPECT_FALSE(search.Feed("un caf\xe9"));
    search.SetNeedle("af\xc3\xa9");
    EXPECT_FALSE(search.Feed("\x96"));
    EXPECT_FALSE(search.Feed("\x8b"));
    EXPECT_FALSE(search.End());
}

TEST(ChunkSearchTest, ResetForgetsTheMatchThatWaited) {
    ChunkSearch search("\xc3\xa9");
    EXPECT_FALSE(search.Feed("caf\xe9"));
    search.Reset();
    EXPECT_FALSE(search.End());
}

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
