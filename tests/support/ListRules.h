#pragma once
// The URL list rules read byte by byte, as plainly as they can be written: the oracle that
// the list reader is compared with by its fuzz target and by the bad-file tests. A line
// ends at CR LF, a lone LF or a lone CR; a Ctrl-Z ends the text; each line keeps its first
// 255 bytes; a last line without a line end counts; a UTF-8 byte-order mark that opens the
// file is passed over.
#include <cstddef>
#include <string>
#include <vector>

inline std::vector<std::string> ListLinesByTheRules(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    bool inLine = false;
    const std::size_t first = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (std::size_t i = first; i < bytes.size(); ++i) {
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

// Files with a run far longer than any block that a reader works through, for the tests of
// the reader, of the file reading and of the window: each loads whole, by the rules above.
// One line of 10 MiB between two short ones; its first entry names a page on 127.0.0.2.
inline const std::string kLongLineStart = "127.0.0.2/long";

inline std::string TenMebibyteLineFile() {
    return kLongLineStart + std::string((10u << 20) - kLongLineStart.size(), 'x') +
           "\r\n127.0.0.3/next\r\n";
}

inline std::vector<std::string> TenMebibyteLineEntries() {
    return {kLongLineStart + std::string(255 - kLongLineStart.size(), 'x'), "127.0.0.3/next"};
}

// Three MiB of CRs alone: as many empty lines.
inline constexpr std::size_t kOnlyCrBytes = 3u << 20;

inline std::string OnlyCrFile() {
    return std::string(kOnlyCrBytes, '\r');
}

inline std::vector<std::string> OnlyCrEntries() {
    return std::vector<std::string>(kOnlyCrBytes, "");
}

struct LongRunFile {
    const char* name;
    std::string (*bytes)();
    std::vector<std::string> (*entries)();
};

inline constexpr LongRunFile kLongRunFiles[] = {
    {"line_of_10_mib", TenMebibyteLineFile, TenMebibyteLineEntries},
    {"only_cr", OnlyCrFile, OnlyCrEntries},
};
