#include "check/Request.h"
#include "check/UrlLine.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct RequestCase {
    const char* name;
    std::string line;     // the URL list line
    std::string request;  // the bytes sent for it
};

// Names the case in test output, instead of dumping its bytes.
void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestTest : public testing::TestWithParam<RequestCase> {};

TEST_P(RequestTest, SendsGetPathCrLf) {
    const RequestCase& c = GetParam();
    EXPECT_EQ(RequestLine(SplitUrlLine(c.line).Path), c.request);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RequestTest,
    testing::Values(RequestCase{"HostAlone", "example.com", "GET /\r\n"},
                    RequestCase{"Prefix", "HTTP://example.com/a/b.html", "GET /a/b.html\r\n"},
                    RequestCase{"CommaTitle", "example.com/x?q=1,Title", "GET /x?q=1\r\n"},
                    RequestCase{"SpaceComment", "example.com/x comment", "GET /x\r\n"},
                    RequestCase{"PathWithSpace", "example.com/a b,T", "GET /a b\r\n"},
                    RequestCase{"NulAnd8Bit", "h/\0\xff"s, "GET /\0\xff\r\n"s},
                    RequestCase{"LongestPath", "h" + std::string(254, '/'),
                                "GET " + std::string(254, '/') + "\r\n"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

// A path of 250 bytes or more would lose its line end in a 255-byte string; the request is
// always whole.
TEST(RequestLineTest, LongPathsAreSentWhole) {
    for (std::size_t size : {249u, 250u, 251u, 252u, 255u, 300u, 5000u}) {
        SCOPED_TRACE(size);
        const std::string path = "/" + std::string(size - 1, 'p');
        const std::string line = RequestLine(path);
        EXPECT_EQ(line.size(), 4 + size + 2);
        EXPECT_EQ(line, "GET " + path + "\r\n");
    }
}

TEST(RequestLineTest, EmptyPath) {
    EXPECT_EQ(RequestLine(""), "GET \r\n");
}

}  // namespace
