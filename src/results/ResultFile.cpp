/*
 * Adds up the full size first, so that appending never reallocates.
 */
#include "results/ResultFile.h"

#include <cstddef>

std::string ResultFileBytes(const std::vector<std::string>& lines) {
    std::size_t size = 0;
    for (const std::string& line : lines) {
        // Lines "ab" and "" make 4 + 2 = 6 bytes.
        size += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(size);
    for (const std::string& line : lines) {
        bytes.append(line);
        bytes.append("\r\n");
    }
    return bytes;
}
