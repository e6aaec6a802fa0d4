#pragma once
// How the check reads one line of the URL list: an optional "http://", the address up to a
// comma or a space, then host and path. Bytes stay bytes: nothing is decoded or escaped.
#include <string>
#include <string_view>

struct UrlParts {
    std::string Host;
    std::string Path;  // always begins with "/"
};

// The line is a short string, so only its first 255 bytes count; Host and Path are therefore
// never longer than 255 bytes either.
UrlParts SplitUrlLine(std::string_view line);
