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

// A line's path is at most 254 bytes (a host byte and the path in 255). The request is
// always whole, also for the paths of 250 bytes and more that would lose their line end in
// a string of 255.
std::string LineWithPath(std::size_t size) {
    return "h/" + std::string(size - 1, 'p');
}
std::string RequestForPath(std::size_t size) {
    return "GET /" + std::string(size - 1, 'p') + "\r\n";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RequestTest,
    testing::Values(RequestCase{"HostAlone", "example.com", "GET /\r\n"},
                    RequestCase{"Prefix", "HTTP://example.com/a/b.html", "GET /a/b.html\r\n"},
                    RequestCase{"CommaTitle", "example.com/x?q=1,Title", "GET /x?q=1\r\n"},
                    RequestCase{"SpaceComment", "example.com/x comment", "GET /x\r\n"},
                    RequestCase{"PathWithSpace", "example.com/a b,T", "GET /a b\r\n"},
                    RequestCase{"NulAnd8Bit", "h/\0\xff"s, "GET /\0\xff\r\n"s},
                    RequestCase{"PathOf249", LineWithPath(249), RequestForPath(249)},
                    RequestCase{"PathOf250", LineWithPath(250), RequestForPath(250)},
                    RequestCase{"PathOf251", LineWithPath(251), RequestForPath(251)},
                    RequestCase{"PathOf252", LineWithPath(252), RequestForPath(252)},
                    RequestCase{"LongestPath", "h" + std::string(254, '/'),
                                "GET " + std::string(254, '/') + "\r\n"}),
    [](const testing::TestParamInfo<RequestCase>& info) { return std::string(info.param.name); });

}  // namespace
