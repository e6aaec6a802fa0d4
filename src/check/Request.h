#pragma once
// The one request the program sends: an HTTP/0.9 simple request, no version, no headers.
#include <string>
#include <string_view>

// "GET " + path + CR LF. The path is never cut: a line that lost its line end would leave
// the server waiting for the rest of it for ever.
std::string RequestLine(std::string_view path);
