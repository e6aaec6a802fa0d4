/*
 * Checks how ListFileReader turns the bytes of a list file into lines, whatever line ends,
 * byte-order mark or encoding the file has and however it is cut into blocks. One table of cases
 * drives four tests: the bytes are fed whole, split in two at every position, fed one by one, and
 * read by ListByTheRules, and each way must give the same expected result. Separate tests cover
 * hand-made block borders, text after the end mark and very long runs. A reader is fed any number
 * of blocks, then finished, and only then asked for its lines and for the line in which the text
 * broke off.
 */
#include "results/ListFileReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ListRules.h"

namespace {

using namespace std::string_literals;
using namespace std::string_view_literals;
using Lines = std::vector<std::string>;

// The lines, and the line in which UTF-16 text broke off (0: it did not).
struct Read {
    Lines lines;
    std::size_t brokenInLine = 0;
    // Compares both members, so a wrong break position fails a case even when its lines are right.
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* os) {
    *os << ::testing::PrintToString(r.lines) << ", broken in line " << r.brokenInLine;
}

Read ReadWhole(const std::string& bytes) {
    ListFileReader reader;
    reader.Feed(bytes);
    reader.Finish();
    // The members are filled from left to right, so the break position is asked for after the
    // lines have been moved on; it must not depend on them.
    return {reader.TakeLines(), reader.BrokenInLine()};
}

// The last block may be shorter, since substr stops at the end of the text. Empty input makes no
// Feed at all, only Finish. `block` must not be 0, or the loop would not advance.
Read ReadInBlocks(const std::string& bytes, std::size_t block) {
    ListFileReader reader;
    for (std::size_t i = 0; i < bytes.size(); i += block) {
        reader.Feed(std::string_view(bytes).substr(i, block));
    }
    reader.Finish();
    return {reader.TakeLines(), reader.BrokenInLine()};
}

struct ReadCase {
    const char* name;
    std::string bytes;
    Lines lines;
    // A row that does not give this expects text that did not break off.
    std::size_t brokenInLine = 0;
    Read Expected() const { return {lines, brokenInLine}; }
};

// LE and BE put the byte-order mark in front. Code units appended to their result must come from
// MoreLE, or a second mark would end up in the middle of the text.
std::string LE(std::u16string_view text) {
    return Utf16Bytes(text, true);
}
std::string BE(std::u16string_view text) {
    return Utf16Bytes(text, false);
}
// Code units that follow, without a mark.
std::string MoreLE(std::u16string_view text) {
    return Utf16Bytes(text, true, false);
}

const std::u16string k300u(300, u'x');

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ListFileReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ListFileReaderTest, WholeBuffer) {
    EXPECT_EQ(ReadWhole(GetParam().bytes), GetParam().Expected());
}

// However the file is cut into blocks, even between the CR and the LF of one line end, the
// lines are the same.
TEST_P(ListFileReaderTest, EveryTwoBlockSplit) {
    const ReadCase& c = GetParam();
    // Runs up to and including the full size, so the first or the second block may be empty. The
    // empty Feed between them must change nothing, not even in "a\r\nb\r\n" cut at 2, where the
    // reader has seen a CR and waits to see whether an LF follows.
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        ListFileReader reader;
        reader.Feed(std::string_view(c.bytes).substr(0, cut));
        reader.Feed("");
        reader.Feed(std::string_view(c.bytes).substr(cut));
        reader.Finish();
        // The extra parentheses keep the macro from taking the comma inside the braces for one
        // between its own arguments.
        EXPECT_EQ((Read{reader.Lines(), reader.BrokenInLine()}), c.Expected());
    }
}

TEST_P(ListFileReaderTest, OneByteBlocks) {
    EXPECT_EQ(ReadInBlocks(GetParam().bytes, 1), GetParam().Expected());
}

// Holds the rules in the test support to the same table, so that they and the reader cannot drift
// apart on these cases.
TEST_P(ListFileReaderTest, IsReadByTheListRules) {
    const ListByRules plain = ListByTheRules(GetParam().bytes);
    EXPECT_EQ((Read{plain.lines, plain.brokenInLine}), GetParam().Expected());
}

// What is left of k300 after the cut: a line keeps its first 255 bytes, and the rest up to its
// line end is dropped.
const std::string k255(255, 'x');
const std::string k300(300, 'x');

// Some literals are split in two because a hex escape takes in every hex digit after it: "\x1a"
// followed by "c" must not become one escape. Texts with a NUL carry the s or sv suffix, as a
// plain literal would end there when converted. The case names become test names, so they must be
// unique and hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Files, ListFileReaderTest,
    testing::Values(
        ReadCase{"Empty", "", {}}, ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
        ReadCase{"Lf", "a\nb\n", {"a", "b"}}, ReadCase{"Cr", "a\rb\r", {"a", "b"}},
        ReadCase{"Mixed", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
        ReadCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        ReadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
        ReadCase{"NoFinalLineEnd", "a\r\nb", {"a", "b"}}, ReadCase{"OneLineNoEnd", "a", {"a"}},
        ReadCase{"EmptyLinesKept", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
        ReadCase{"OnlyLf", "\n\n\n", {"", "", ""}}, ReadCase{"OnlyCr", "\r\r\r", {"", "", ""}},
        ReadCase{"OnlyCrLf", "\r\n", {""}},
        ReadCase{"NoTrimming", "  a b \t\r\n\tc ", {"  a b \t", "\tc "}},
        ReadCase{"CtrlZEndsText",
                 "a\r\nb\x1a"
                 "c\r\nd\r\n",
                 {"a", "b"}},
        ReadCase{"CtrlZAfterLineEnd", "a\r\n\x1a", {"a"}},
        ReadCase{"CtrlZFirst",
                 "\x1a"
                 "abc\r\n",
                 {}},
        ReadCase{"CtrlZBetweenCrAndLf", "a\r\x1a\nb", {"a"}},
        ReadCase{"Cut300To255", k300 + "\r\nb\r\n", {k255, "b"}},
        ReadCase{"Exactly255", k255 + "\n", {k255}}, ReadCase{"Cut256NoEnd", k255 + "y", {k255}},
        ReadCase{"BinaryWithNul",
                 "a\0b\r\n\xff\xfe\0\n\x01\x7f\x80"s,
                 {"a\0b"s, "\xff\xfe\0"s, "\x01\x7f\x80"}},
        // A byte-order mark opens the file and is no part of its first line;
        // the same bytes anywhere else, and any other mark, stay.
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBFhost/a\r\nb\r\n", {"host/a", "b"}},
        ReadCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF", {}},
        ReadCase{"ByteOrderMarkThenLineEnd", "\xEF\xBB\xBF\r\na", {"", "a"}},
        ReadCase{"ByteOrderMarkThenCtrlZ",
                 "\xEF\xBB\xBF\x1a"
                 "a",
                 {}},
        ReadCase{"ByteOrderMarkNotCounted", "\xEF\xBB\xBF" + k300, {k255}},
        ReadCase{"SecondByteOrderMarkKept",
                 "\xEF\xBB\xBF\xEF\xBB\xBF"
                 "a",
                 {"\xEF\xBB\xBF"
                  "a"}},
        ReadCase{"ByteOrderMarkLaterKept",
                 "a\r\n\xEF\xBB\xBF"
                 "b\xEF\xBB\xBF",
                 {"a",
                  "\xEF\xBB\xBF"
                  "b\xEF\xBB\xBF"}},
        ReadCase{"ByteOrderMarkAfterSpaceKept",
                 " \xEF\xBB\xBF"
                 "a",
                 {" \xEF\xBB\xBF"
                  "a"}},
        ReadCase{"HalfAByteOrderMarkKept",
                 "\xEF\xBB"
                 "a\r\n",
                 {"\xEF\xBB"
                  "a"}},
        ReadCase{"HalfAByteOrderMarkAlone", "\xEF\xBB", {"\xEF\xBB"}},
        ReadCase{"HalfAByteOrderMarkThenLineEnd", "\xEF\r\n", {"\xEF"}},
        ReadCase{"HalfAByteOrderMarkThenCtrlZ", "\xEF\xBB\x1a", {"\xEF\xBB"}},
        ReadCase{"Utf16ByteOrderMarkLaterKept",
                 "a\r\n\xFF\xFE"
                 "b",
                 {"a",
                  "\xFF\xFE"
                  "b"}},
        ReadCase{"Utf16ByteOrderMarkAfterUtf8OneKept",
                 "\xEF\xBB\xBF\xFF\xFE"
                 "a",
                 {"\xFF\xFE"
                  "a"}},
        ReadCase{"HalfAUtf16ByteOrderMark", "\xFF", {"\xFF"}},
        ReadCase{"HalfAUtf16ByteOrderMarkThenText",
                 "\xFE"
                 "a\r\n",
                 {"\xFE"
                  "a"}},
        // A file that begins with a UTF-16 byte-order mark is UTF-16 text, read as
        // the same text in UTF-8 is.
        ReadCase{"Utf16LittleEndian",
                 LE(u"a.example/x\r\nb\u00e9.test\nc\rd"),
                 {"a.example/x", "b\xc3\xa9.test", "c", "d"}},
        ReadCase{"Utf16BigEndian",
                 BE(u"a.example/x\r\nb\u00e9.test\nc\rd"),
                 {"a.example/x", "b\xc3\xa9.test", "c", "d"}},
        ReadCase{"Utf16EveryLength",
                 LE(u"\u00e9\u20ac\U0001F600 \u65e5\r\n"),
                 {"\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 \xe6\x97\xa5"}},
        ReadCase{"Utf16EmptyLinesKept", BE(u"\r\n\r\na\r\n\r"), {"", "", "a", ""}},
        ReadCase{"Utf16MarkOnly", LE(u""), {}},
        ReadCase{"Utf16CtrlZEndsText",
                 LE(u"a\r\nb\x1a"
                    u"c\r\nd"),
                 {"a", "b"}},
        ReadCase{"Utf16Cut300To255", LE(k300u + u"\r\nb"), {k255, "b"}},
        // The cut counts the UTF-8 bytes, as in a UTF-8 list: it may fall inside a
        // character.
        ReadCase{"Utf16CutCountsUtf8Bytes",
                 LE(std::u16string(200, u'\u00e9') + u"\nb"),
                 {[] {
                      std::string line;
                      // 127 characters of two bytes make 254. The cut at 255 keeps just the first
                      // byte of the 128th, the \xc3 added below.
                      for (int i = 0; i < 127; ++i) {
                          line += "\xc3\xa9";
                      }
                      return line + "\xc3";
                  }(),
                  "b"}},
        ReadCase{"Utf16NulKept", LE(u"a\0b"sv), {"a\0b"s}},
        ReadCase{"Utf16SecondMarkKept",
                 LE(u"\uFEFF"
                    u"a"),
                 {"\xEF\xBB\xBF"
                  "a"}},
        ReadCase{"Utf16OtherMarkInsideKept", LE(u"a\uFFFE"), {"a\xEF\xBF\xBE"}},
        // Where the UTF-16 text breaks off, the reading stops: the lines before
        // the one it breaks off in are the list.
        ReadCase{"Utf16OddByteAtTheEnd", LE(u"a\r\nb") + "c", {"a"}, 2},
        ReadCase{"Utf16OddByteAfterALineEnd", LE(u"a\r\nb\r\n") + "c", {"a", "b"}, 3},
        ReadCase{"Utf16MarkThenOneByte",
                 "\xFF\xFE"
                 "a",
                 {},
                 1},
        ReadCase{"Utf16MarkThenThreeBytes",
                 "\xFF\xFE"
                 "a\r\n",
                 {},
                 1},
        ReadCase{"Utf16LoneHighSurrogate",
                 LE(u"a\r\nb") + MoreLE(u"\xD83D"
                                        u"c\r\nd\r\n"),
                 {"a"},
                 2},
        ReadCase{"Utf16HighSurrogateAtTheEnd", LE(u"a\r\n") + MoreLE(u"\xD83D"), {"a"}, 2},
        ReadCase{"Utf16LoneLowSurrogate",
                 BE(u"a\nb\n\xDE00"
                    u"c\n"),
                 {"a", "b"},
                 3},
        ReadCase{"Utf16TwoHighSurrogates", LE(u"\xD83D\xD83D\xDE00"), {}, 1},
        ReadCase{"Utf16BreakAfterCtrlZIsNone", LE(u"a\x1a") + "c", {"a"}},
        ReadCase{"Utf16BreakInACutLine", LE(k300u) + "c", {}, 1},
        ReadCase{"Utf8Kept",
                 "b\xc3\xbc"
                 "cher.de\r\n",
                 {"b\xc3\xbc"
                  "cher.de"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// An LF that opens a block belongs to the CR that closed the one before. So "a\r" and "\n" end one
// line, "b\r" and "\n" the next, and the last CR, with no text before it, gives the empty third
// line.
TEST(ListFileReaderBlocksTest, CrEndingABlockThenLf) {
    ListFileReader reader;
    reader.Feed("a\r");
    reader.Feed("\nb\r");
    reader.Feed("\n");
    reader.Feed("\r");
    reader.Finish();
    EXPECT_EQ(reader.Lines(), (Lines{"a", "b", ""}));
}

TEST(ListFileReaderBlocksTest, TextAfterCtrlZInALaterBlockIsIgnored) {
    ListFileReader reader;
    reader.Feed("a\x1a");
    // Tells a caller that it can stop reading the file. Feeding more is still allowed and adds
    // nothing.
    EXPECT_TRUE(reader.Ended());
    reader.Feed("b\r\nc\r\n");
    reader.Finish();
    EXPECT_EQ(reader.Lines(), (Lines{"a"}));
}

// Runs without a line feed are no limit: the files of a 10 MiB line and of CRs alone, fed
// in blocks far smaller than their runs, whose ends fall on a CR and just past one.
TEST(ListFileReaderBlocksTest, RunsLongerThanEveryBlock) {
    for (const LongRunFile& f : kLongRunFiles) {
        SCOPED_TRACE(f.name);
        const std::string bytes = f.bytes();
        const Lines expected = f.entries();
        // With 4096 the block ends fall on even offsets only, while with 4097 they alternate
        // between odd and even ones.
        for (std::size_t block : {4096u, 4097u}) {
            SCOPED_TRACE(block);
            // Compared inside EXPECT_TRUE so that a failure does not print megabytes of lines.
            EXPECT_TRUE(ReadInBlocks(bytes, block).lines == expected);
        }
    }
}

}  // namespace
