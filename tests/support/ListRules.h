#pragma once
// The URL list rules read byte by byte, as plainly as they can be written: the oracle that
// the list reader is compared with by its fuzz target and by the bad-file tests. A line
// ends at CR LF, a lone LF or a lone CR; a Ctrl-Z ends the text; each line keeps its first
// 255 bytes; a last line without a line end counts; a UTF-8 byte-order mark that opens the
// file is passed over. A file that opens with a UTF-16 byte-order mark is that UTF-16 text
// in UTF-8, up to where it breaks off (a byte left over, a surrogate without its partner):
// then the line it breaks off in is left out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ListByRules {
    std::vector<std::string> lines;
    std::size_t brokenInLine = 0;  // where UTF-16 text broke off; 0: it did not
};

// UTF-16 text in UTF-8, up to where it breaks off; `broken` says whether it did.
inline std::string Utf16AsUtf8ByTheRules(const std::string& bytes, bool littleEndian,
                                         bool& broken) {
    std::vector<std::uint32_t> units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(littleEndian ? a + 256u * b : 256u * a + b);
    }
    broken = bytes.size() % 2 != 0;
    std::string out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xDC00 && c <= 0xDFFF) {
            broken = true;
            break;
        }
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                broken = true;
                break;
            }
            c = 0x10000 + (c - 0xD800) * 0x400 + (units[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 + c / 64);
            out += static_cast<char>(0x80 + c % 64);
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 + c / 4096);
            out += static_cast<char>(0x80 + c / 64 % 64);
            out += static_cast<char>(0x80 + c % 64);
        } else {
            out += static_cast<char>(0xF0 + c / 262144);
            out += static_cast<char>(0x80 + c / 4096 % 64);
            out += static_cast<char>(0x80 + c / 64 % 64);
            out += static_cast<char>(0x80 + c % 64);
        }
    }
    return out;
}

inline ListByRules ListByTheRules(const std::string& file) {
    ListByRules result;
    std::vector<std::string>& lines = result.lines;
    std::string bytes = file;
    bool broken = false;
    const bool utf16 = file.compare(0, 2, "\xFF\xFE") == 0 || file.compare(0, 2, "\xFE\xFF") == 0;
    if (utf16) {
        bytes = Utf16AsUtf8ByTheRules(file.substr(2), file[0] == '\xFF', broken);
    }
    std::string line;
    bool inLine = false;
    const std::size_t first = !utf16 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    bool ctrlZ = false;
    for (std::size_t i = first; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\x1a') {
            ctrlZ = true;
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
    if (broken && !ctrlZ) {
        result.brokenInLine = lines.size() + 1;
    } else if (inLine) {
        lines.push_back(line);
    }
    return result;
}

inline std::vector<std::string> ListLinesByTheRules(const std::string& bytes) {
    return ListByTheRules(bytes).lines;
}

// UTF-16 text as an editor saves it, with its byte-order mark first (`mark`), for the files
// of the tests.
inline std::string Utf16Bytes(std::u16string_view text, bool littleEndian, bool mark = true) {
    std::string bytes = mark ? (littleEndian ? "\xFF\xFE" : "\xFE\xFF") : "";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += littleEndian ? std::string{low, high} : std::string{high, low};
    }
    return bytes;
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
