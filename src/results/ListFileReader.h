#pragma once
// Splits the bytes of a URL list file into its lines. A line ends at CR LF, at a lone LF or
// at a lone CR; a Ctrl-Z (byte 26) ends the text. Each line keeps its first 255 bytes and
// nothing else is changed: no trimming, and an empty line is an entry like any other. A last
// line without a line end counts. Lines may be of any length, so the file can be fed in
// blocks of any size, split anywhere (even between the CR and the LF of one line end).
// A UTF-8 byte-order mark at the very start of the file is no part of the first line; the
// same bytes anywhere else are kept like any others.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class ListFileReader {
  public:
    static constexpr std::size_t kMaxLine = 255;

    void Feed(std::string_view bytes);
    // The end of the file: a last line without a line end becomes an entry.
    void Finish();

    // True once a Ctrl-Z was seen; whatever is fed after it is ignored.
    bool Ended() const { return ended_; }

    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> TakeLines() { return std::move(lines_); }
    void Reserve(std::size_t lines) { lines_.reserve(lines); }

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

  private:
    void Take(std::string_view bytes);
    // The bytes held at the start are no mark: they are read as text.
    void TakeStart();
    void EndLine();

    std::vector<std::string> lines_;
    std::string line_;      // the first bytes of the line under way
    bool inLine_ = false;   // bytes were seen since the last line end
    bool afterCr_ = false;  // the last byte was a CR, so an LF now belongs to it
    bool ended_ = false;
    std::string start_;       // the first bytes, while they may be a byte-order mark
    bool pastStart_ = false;  // the first bytes have told whether they are one
};

struct ListFileResult {
    std::vector<std::string> lines;  // after a failure: the whole lines read before it
    bool ok = false;
    int error = 0;  // the errno value of the failure, 0 when ok
    // Reading began: a failure after this is one part way, and the lines before it count.
    // False when the file was refused before its first byte (not there, not readable, not
    // a regular file).
    bool started = false;
};

// Reads a URL list file whole, in large blocks. Only a regular file is a list: a file that
// cannot be opened, a directory, a FIFO, a device or a socket, and a read that fails part
// way all give ok == false. Nothing waits: the file is opened without blocking, so a FIFO
// without a writer or a device is refused at once instead of holding the caller.
ListFileResult ReadListFile(const std::string& path);
// The same on a descriptor open for reading, which stays open.
ListFileResult ReadListFd(int fd);
