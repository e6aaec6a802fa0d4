#include "results/ListFileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kCtrlZ = '\x1a';

bool IsSpecial(char c) {
    return c == kCr || c == kLf || c == kCtrlZ;
}

}  // namespace

void ListFileReader::Feed(std::string_view bytes) {
    if (ended_) {
        return;
    }
    if (!pastStart_) {
        Start(bytes);
    }
    if (!pastStart_ || bytes.empty()) {
        return;
    }
    if (encoding_ == Encoding::Bytes) {
        Take(bytes);
    } else {
        TakeUtf16(bytes);
    }
}

void ListFileReader::Start(std::string_view& bytes) {
    // A byte-order mark (editors on Windows write one) opens the file, not its first line,
    // and a UTF-16 one says how the rest is to be read. Until the first bytes tell, they are
    // held back.
    static constexpr std::string_view kMarks[] = {kByteOrderMark, kUtf16LittleEndianMark,
                                                  kUtf16BigEndianMark};
    static constexpr Encoding kEncodings[] = {Encoding::Bytes, Encoding::Utf16LittleEndian,
                                              Encoding::Utf16BigEndian};
    while (!bytes.empty()) {
        start_.push_back(bytes.front());
        bytes.remove_prefix(1);
        bool mayBeAMark = false;
        for (std::size_t m = 0; m < std::size(kMarks); ++m) {
            if (kMarks[m] == start_) {
                encoding_ = kEncodings[m];
                start_.clear();
                pastStart_ = true;
                return;
            }
            mayBeAMark = mayBeAMark || kMarks[m].starts_with(start_);
        }
        if (!mayBeAMark) {
            // No mark: the bytes held are text.
            pastStart_ = true;
            const std::string start = std::move(start_);
            start_.clear();
            Take(start);
            return;
        }
    }
}

void ListFileReader::TakeUtf16(std::string_view bytes) {
    utf8_.clear();
    utf8_.reserve(bytes.size() / 2 * 3 + 4);
    const auto put = [this](char32_t c) {
        if (c < 0x80) {
            utf8_.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            utf8_.push_back(static_cast<char>(0xC0 | (c >> 6)));
            utf8_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            utf8_.push_back(static_cast<char>(0xE0 | (c >> 12)));
            utf8_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            utf8_.push_back(static_cast<char>(0xF0 | (c >> 18)));
            utf8_.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            utf8_.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            utf8_.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    const bool little = encoding_ == Encoding::Utf16LittleEndian;
    bool broken = false;
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (oddByte_ < 0) {
            oddByte_ = b;
            continue;
        }
        const auto first = static_cast<unsigned char>(oddByte_);
        oddByte_ = -1;
        const auto unit = static_cast<char16_t>(little ? (b << 8) | first : (first << 8) | b);
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (highHalf_ != 0) {
            if (!low) {
                broken = true;
                break;
            }
            put(0x10000 + ((static_cast<char32_t>(highHalf_) - 0xD800) << 10) + (unit - 0xDC00));
            highHalf_ = 0;
        } else if (high) {
            highHalf_ = unit;
        } else if (low) {
            broken = true;
            break;
        } else {
            put(unit);
        }
    }
    Take(utf8_);
    if (broken && !ended_) {
        BreakOff();
    }
}

void ListFileReader::BreakOff() {
    // The line under way may be only the first part of a line: it is not kept.
    brokenInLine_ = lines_.size() + 1;
    line_.clear();
    inLine_ = false;
    afterCr_ = false;
    ended_ = true;
}

void ListFileReader::Take(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    if (ended_) {
        return;
    }
    if (afterCr_ && p != end) {
        afterCr_ = false;
        if (*p == kLf) {
            ++p;
        }
    }
    while (p != end) {
        const char* stop = std::find_if(p, end, IsSpecial);
        if (stop != p) {
            // Whole runs are appended at once, and a line is never longer than the cut.
            const std::size_t room = kMaxLine - line_.size();
            line_.append(p, std::min(room, static_cast<std::size_t>(stop - p)));
            inLine_ = true;
        }
        if (stop == end) {
            return;
        }
        if (*stop == kCtrlZ) {
            ended_ = true;
            return;
        }
        EndLine();
        p = stop + 1;
        if (*stop == kCr) {
            if (p == end) {
                afterCr_ = true;
                return;
            }
            if (*p == kLf) {
                ++p;
            }
        }
    }
}

void ListFileReader::Finish() {
    if (!pastStart_) {
        // The first bytes of a mark, and the file ends: they are its text.
        pastStart_ = true;
        const std::string start = std::move(start_);
        start_.clear();
        Take(start);
    }
    if (!ended_ && (oddByte_ >= 0 || highHalf_ != 0)) {
        BreakOff();  // a byte, or the first half of a character, without the rest
    }
    if (inLine_) {
        EndLine();
    }
    afterCr_ = false;
}

void ListFileReader::EndLine() {
    lines_.push_back(std::move(line_));
    line_.clear();
    inLine_ = false;
}

namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kMaxGuess = 1 << 21;

// A guess at the number of lines from the first block, so that the list is not copied as it
// grows; capped, since the guess from one block can be far off.
std::size_t GuessLines(std::string_view firstBlock, off_t fileSize) {
    auto ends = static_cast<std::size_t>(std::count(firstBlock.begin(), firstBlock.end(), kLf));
    if (ends == 0) {
        ends = static_cast<std::size_t>(std::count(firstBlock.begin(), firstBlock.end(), kCr));
    }
    if (ends == 0 || fileSize <= 0) {
        return 0;
    }
    const std::size_t perLine = std::max<std::size_t>(firstBlock.size() / ends, 1);
    return std::min<std::size_t>(static_cast<std::size_t>(fileSize) / perLine + 1, kMaxGuess);
}

}  // namespace

ListFileResult ReadListFd(int fd) {
    ListFileResult result;
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        result.error = errno;
        return result;
    }
    // Anything but a regular file could be read for ever (/dev/zero), or wait for a writer
    // that never comes (a FIFO), with the window frozen meanwhile.
    if (!S_ISREG(info.st_mode)) {
        result.error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return result;
    }
    result.started = true;
    std::unique_ptr<char[]> block(new char[kBlock]);
    ListFileReader reader;
    bool first = true;
    while (!reader.Ended()) {
        const ssize_t got = read(fd, block.get(), kBlock);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            // The line under way may be only the first part of a line: it is not kept.
            result.error = errno;
            result.lines = reader.TakeLines();
            return result;
        }
        if (got == 0) {
            break;
        }
        const std::string_view bytes(block.get(), static_cast<std::size_t>(got));
        if (first) {
            reader.Reserve(GuessLines(bytes, info.st_size));
        }
        first = false;
        reader.Feed(bytes);
    }
    reader.Finish();
    result.lines = reader.TakeLines();
    result.brokenInLine = reader.BrokenInLine();
    result.ok = true;
    return result;
}

ListFileResult ReadListFile(const std::string& path) {
    // O_NONBLOCK: opening a FIFO that has no writer would otherwise wait for one. A regular
    // file reads the same either way.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        ListFileResult result;
        result.error = errno;
        return result;
    }
    ListFileResult result = ReadListFd(fd);
    close(fd);
    return result;
}
