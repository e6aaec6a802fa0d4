#include "results/ListFileReader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/ListRules.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

Lines ReadWhole(const std::string& bytes) {
    ListFileReader reader;
    reader.Feed(bytes);
    reader.Finish();
    return reader.TakeLines();
}

Lines ReadInBlocks(const std::string& bytes, std::size_t block) {
    ListFileReader reader;
    for (std::size_t i = 0; i < bytes.size(); i += block) {
        reader.Feed(std::string_view(bytes).substr(i, block));
    }
    reader.Finish();
    return reader.TakeLines();
}

struct ReadCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ListFileReaderTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ListFileReaderTest, WholeBuffer) {
    EXPECT_EQ(ReadWhole(GetParam().bytes), GetParam().lines);
}

// However the file is cut into blocks, even between the CR and the LF of one line end, the
// lines are the same.
TEST_P(ListFileReaderTest, EveryTwoBlockSplit) {
    const ReadCase& c = GetParam();
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        ListFileReader reader;
        reader.Feed(std::string_view(c.bytes).substr(0, cut));
        reader.Feed("");
        reader.Feed(std::string_view(c.bytes).substr(cut));
        reader.Finish();
        EXPECT_EQ(reader.Lines(), c.lines);
    }
}

TEST_P(ListFileReaderTest, OneByteBlocks) {
    EXPECT_EQ(ReadInBlocks(GetParam().bytes, 1), GetParam().lines);
}

const std::string k255(255, 'x');
const std::string k300(300, 'x');

INSTANTIATE_TEST_SUITE_P(
    Files, ListFileReaderTest,
    testing::Values(ReadCase{"Empty", "", {}}, ReadCase{"CrLf", "a\r\nb\r\n", {"a", "b"}},
                    ReadCase{"Lf", "a\nb\n", {"a", "b"}}, ReadCase{"Cr", "a\rb\r", {"a", "b"}},
                    ReadCase{"Mixed", "a\r\nb\nc\rd\r\n", {"a", "b", "c", "d"}},
                    ReadCase{"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
                    ReadCase{"CrCrLf", "a\r\r\nb", {"a", "", "b"}},
                    ReadCase{"NoFinalLineEnd", "a\r\nb", {"a", "b"}},
                    ReadCase{"OneLineNoEnd", "a", {"a"}},
                    ReadCase{"EmptyLinesKept", "\r\n\r\na\r\n\r\n", {"", "", "a", ""}},
                    ReadCase{"OnlyLf", "\n\n\n", {"", "", ""}},
                    ReadCase{"OnlyCr", "\r\r\r", {"", "", ""}}, ReadCase{"OnlyCrLf", "\r\n", {""}},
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
                    ReadCase{"Exactly255", k255 + "\n", {k255}},
                    ReadCase{"Cut256NoEnd", k255 + "y", {k255}},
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
                    ReadCase{"Utf16ByteOrderMarkKept",
                             "\xFF\xFE"
                             "a\r\n",
                             {"\xFF\xFE"
                              "a"}},
                    ReadCase{"Utf8Kept",
                             "b\xc3\xbc"
                             "cher.de\r\n",
                             {"b\xc3\xbc"
                              "cher.de"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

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
        for (std::size_t block : {4096u, 4097u}) {
            SCOPED_TRACE(block);
            EXPECT_TRUE(ReadInBlocks(bytes, block) == expected);
        }
    }
}

}  // namespace
