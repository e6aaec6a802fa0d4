#pragma once
// The URL list rules read byte by byte, as plainly as they can be written: the oracle that
// the list reader is compared with by its fuzz target and by the bad-file tests. A line
// ends at CR LF, a lone LF or a lone CR; a Ctrl-Z ends the text; each line keeps its first
// 255 bytes; a last line without a line end counts.
#include <cstddef>
#include <string>
#include <vector>

inline std::vector<std::string> ListLinesByTheRules(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a') {
            break;
        }
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            inLine = false;
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            continue;
        }
        if (line.size() < 255) {
            line.push_back(c);
        }
        inLine = true;
    }
    if (inLine) {
        lines.push_back(line);
    }
    return lines;
}
