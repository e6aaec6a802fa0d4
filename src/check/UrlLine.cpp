#include "check/UrlLine.h"

#include <cstddef>

namespace {

constexpr std::size_t kMaxLine = 255;
constexpr std::string_view kPrefix = "http://";

char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

bool HasHttpPrefix(std::string_view text) {
    if (text.size() < kPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        if (AsciiLower(text[i]) != kPrefix[i]) {
            return false;
        }
    }
    return true;
}

// A comma wins over a space even when the space comes first, so that a path with a space in
// it can still be given, followed by a comma and a title.
std::string_view AddressPart(std::string_view text) {
    std::size_t end = text.find(',');
    if (end == std::string_view::npos) {
        end = text.find(' ');
    }
    return end == std::string_view::npos ? text : text.substr(0, end);
}

}  // namespace

UrlParts SplitUrlLine(std::string_view line) {
    std::string_view text = line.substr(0, kMaxLine);
    if (HasHttpPrefix(text)) {
        text.remove_prefix(kPrefix.size());
    }
    text = AddressPart(text);
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) {
        return UrlParts{std::string(text), "/"};
    }
    return UrlParts{std::string(text.substr(0, slash)), std::string(text.substr(slash))};
}
