/*
 * Checks the bytes written for a list of lines: each line unchanged, NULs and blanks included,
 * followed by CR LF, and nothing at all for an empty list. A round trip then feeds such bytes to
 * ListFileReader and expects the same lines.
 */
#include "results/ListFileReader.h"
#include "results/ResultFile.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

struct ResultCase {
    const char* name;
    Lines lines;
    std::string bytes;
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const ResultCase& c, std::ostream* os) {
    *os << c.name;
}

class ResultFileTest : public testing::TestWithParam<ResultCase> {};

TEST_P(ResultFileTest, EachLineThenCrLf) {
    EXPECT_EQ(ResultFileBytes(GetParam().lines), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ResultFileTest,
    testing::Values(ResultCase{"Empty", {}, ""}, ResultCase{"OneLine", {"a"}, "a\r\n"},
                    ResultCase{"EmptyLineKept", {"a", "", "b"}, "a\r\n\r\nb\r\n"},
                    ResultCase{"OnlyAnEmptyLine", {""}, "\r\n"},
                    ResultCase{"BytesUnchanged", {"x\0y\xff"s, " \tz "}, "x\0y\xff\r\n \tz \r\n"s},
                    ResultCase{"Longest", {std::string(255, 'l')}, std::string(255, 'l') + "\r\n"}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

// A saved result list opens again as the same URL list.
TEST(ResultFileRoundTripTest, SavedListLoadsAsTheSameLines) {
    // The round trip holds for lines like these, with no CR, LF or Ctrl-Z in them and at most 255
    // bytes long; the reader would split or cut others.
    const Lines lines = {"http://a.example/x, Title", "", "b.example/\xe4\xc3\xa4", " c "};
    ListFileReader reader;
    reader.Feed(ResultFileBytes(lines));
    reader.Finish();
    EXPECT_EQ(reader.Lines(), lines);
}

}  // namespace
