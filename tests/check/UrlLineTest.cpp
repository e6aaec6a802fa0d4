#include "check/UrlLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct LineCase {
    const char* name;
    std::string line;
    std::string host;
    std::string path;
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const LineCase& c, std::ostream* os) {
    *os << c.name;
}

class UrlLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(UrlLineTest, SplitsIntoHostAndPath) {
    const LineCase& c = GetParam();
    const UrlParts parts = SplitUrlLine(c.line);
    EXPECT_EQ(parts.Host, c.host);
    EXPECT_EQ(parts.Path, c.path);
}

const std::string k255(255, 'h');
const std::string k300(300, 'h');

INSTANTIATE_TEST_SUITE_P(
    Lines, UrlLineTest,
    testing::Values(
        // The kept text after the prefix and the separators, by the rows of host and path.
        LineCase{"HostAlone", "example.com", "example.com", "/"},
        LineCase{"HostAndSlash", "example.com/", "example.com", "/"},
        LineCase{"HostAndPath", "example.com/a/b.html", "example.com", "/a/b.html"},
        LineCase{"PathAlone", "/a/b", "", "/a/b"}, LineCase{"SlashAlone", "/", "", "/"},
        LineCase{"Empty", "", "", "/"},
        // The prefix, in any case of its letters, and only as the first seven characters.
        LineCase{"Prefix", "http://example.com/x", "example.com", "/x"},
        LineCase{"PrefixCapitals", "HTTP://example.com/x", "example.com", "/x"},
        LineCase{"PrefixMixedCase", "hTtP://example.com/x", "example.com", "/x"},
        LineCase{"PrefixHostSlash", "http://example.com/", "example.com", "/"},
        LineCase{"PrefixAlone", "http://", "", "/"},
        LineCase{"PrefixThenPath", "http:///x", "", "/x"},
        LineCase{"SixCharsNoPrefix", "http:/", "http:", "/"},
        LineCase{"AlmostPrefix", "http:/x", "http:", "/x"},
        LineCase{"PrefixDroppedOnce", "http://http://x/y", "http:", "//x/y"},
        LineCase{"PrefixNotAtStart", " http://x/y", "", "/"},
        LineCase{"PrefixWithBackslashes", "http:\\\\x", "http:\\\\x", "/"},
        LineCase{"OtherSchemeKept", "ftp://example.com/x", "ftp:", "//example.com/x"},
        LineCase{"HttpsKept", "https://example.com/x", "https:", "//example.com/x"},
        // A comma ends the address, even after a space; otherwise a space does.
        LineCase{"CommaAndTitle", "example.com/x,The title", "example.com", "/x"},
        LineCase{"PrefixCommaAndTitle", "http://example.com/x,Title", "example.com", "/x"},
        LineCase{"FirstCommaWins", "example.com/x,a,b", "example.com", "/x"},
        LineCase{"CommaBeforeSlash", "example.com,/x", "example.com", "/"},
        LineCase{"SpaceInPathBeforeComma", "example.com/a b/c,Title", "example.com", "/a b/c"},
        LineCase{"SpaceInHostBeforeComma", "exam ple.com/x,T", "exam ple.com", "/x"},
        LineCase{"TrailingSpaceBeforeComma", "example.com/x ,T", "example.com", "/x "},
        LineCase{"SpaceAndComment", "example.com/x a comment", "example.com", "/x"},
        LineCase{"HostSpaceTitle", "example.com Title here", "example.com", "/"},
        LineCase{"CommaFirst", ",title", "", "/"},
        LineCase{"SpaceFirst", " example.com/x", "", "/"},
        LineCase{"TabIsNoSeparator", "example.com\tx/y", "example.com\tx", "/y"},
        // No port syntax: the colon and the number stay in the host.
        LineCase{"ColonPortStaysInHost", "example.com:8080/x", "example.com:8080", "/x"},
        LineCase{"PrefixColonPort", "http://10.0.0.1:80", "10.0.0.1:80", "/"},
        // Bytes are bytes.
        LineCase{"NulBytes", "exa\0mple.com/p\0q"s, "exa\0mple.com"s, "/p\0q"s},
        LineCase{"Latin1Bytes",
                 "b\xfc"
                 "cher.de/\xe4",
                 "b\xfc"
                 "cher.de",
                 "/\xe4"},
        LineCase{"Utf8Bytes",
                 "b\xc3\xbc"
                 "cher.de/\xc3\xa4",
                 "b\xc3\xbc"
                 "cher.de",
                 "/\xc3\xa4"},
        LineCase{"ControlBytes", "a\x01\x7f\x1a/\r", "a\x01\x7f\x1a", "/\r"},
        // Only the first 255 bytes of a line count.
        LineCase{"LongestHost", k255, k255, "/"}, LineCase{"LongLineCut", k300, k255, "/"},
        LineCase{"LongPathCut", "h/" + k300, "h", "/" + std::string(253, 'h')},
        LineCase{"CommaPastTheCutIgnored", k255 + ",x", k255, "/"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
