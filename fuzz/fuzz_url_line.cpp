// The URL line syntax: whatever the line, the path begins with "/", the host holds no "/",
// both fit a short string, and together they are the address part of the line.
#include "check/Request.h"
#include "check/UrlLine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool IsPrefix(std::string_view text) {
    constexpr std::string_view kPrefix = "http://";
    if (text.size() < kPrefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kPrefix.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
        if (lower != kPrefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const UrlParts parts = SplitUrlLine(line);

    Require(!parts.Path.empty() && parts.Path.front() == '/');
    Require(parts.Host.find('/') == std::string::npos);
    Require(parts.Host.size() <= 255 && parts.Path.size() <= 255);
    Require(parts.Host.find(',') == std::string::npos);
    Require(parts.Path.find(',') == std::string::npos);

    std::string_view rest = line.substr(0, 255);
    if (IsPrefix(rest)) {
        rest.remove_prefix(7);
    }
    // The address is the host and the path as written, or the host alone with path "/".
    const std::string whole = parts.Host + parts.Path;
    std::size_t kept = 0;
    if (rest.substr(0, whole.size()) == whole) {
        kept = whole.size();
    } else {
        Require(parts.Path == "/" && rest.substr(0, parts.Host.size()) == parts.Host);
        kept = parts.Host.size();
    }
    // It ends at the end of the line, at the first comma, or (with no comma) at a space.
    const bool hasComma = rest.find(',') != std::string_view::npos;
    if (kept < rest.size()) {
        Require(rest[kept] == (hasComma ? ',' : ' '));
    }
    if (!hasComma) {
        Require(whole.find(' ') == std::string::npos);
    }

    Require(RequestLine(parts.Path) == "GET " + parts.Path + "\r\n");
    return 0;
}
