/*
 * Builds the request text sent once connected.
 */
#include "check/Request.h"

std::string RequestLine(std::string_view path) {
    std::string line;
    // 4 for "GET ", 2 for CR LF.
    line.reserve(4 + path.size() + 2);
    line.append("GET ");
    line.append(path);
    line.append("\r\n");
    return line;
}
