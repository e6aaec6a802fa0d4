#pragma once
// Splits the bytes of a URL list file into its lines. A line ends at CR LF, at a lone LF or
// at a lone CR; a Ctrl-Z (byte 26) ends the text. Each line keeps its first 255 bytes and
// nothing else is changed: no trimming, and an empty line is an entry like any other. A last
// line without a line end counts. Lines may be of any length, so the file can be fed in
// blocks of any size, split anywhere (even between the CR and the LF of one line end).
// A UTF-8 byte-order mark at the very start of the file is no part of the first line; the
// same bytes anywhere else are kept like any others.
//
// A file that begins with a UTF-16 byte-order mark (FF FE, little-endian, as editors save
// "Unicode" text; or FE FF, big-endian) is UTF-16 text: it is read as the same text in
// UTF-8 would be, by the same rules (its CR, LF and Ctrl-Z are the characters U+000D,
// U+000A and U+001A; the cut at 255 counts the UTF-8 bytes), wherever the blocks split a
// character. No 8-bit list begins with those two bytes. Where the UTF-16 text breaks off (a
// byte left over at the end, a surrogate without its partner), the reading stops: the lines
// before the one it breaks off in are the list, and BrokenInLine() says which line that is.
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

    // True once a Ctrl-Z was seen, or the UTF-16 text broke off; whatever is fed after it is
    // ignored.
    bool Ended() const { return ended_; }
    // The line (1 for the first) in which the UTF-16 text broke off; 0 when it did not.
    std::size_t BrokenInLine() const { return brokenInLine_; }

    const std::vector<std::string>& Lines() const { return lines_; }
    std::vector<std::string> TakeLines() { return std::move(lines_); }
    void Reserve(std::size_t lines) { lines_.reserve(lines); }

    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    static constexpr std::string_view kUtf16LittleEndianMark = "\xFF\xFE";
    static constexpr std::string_view kUtf16BigEndianMark = "\xFE\xFF";

  private:
    enum class Encoding : unsigned char { Bytes, Utf16LittleEndian, Utf16BigEndian };

    // Tells the encoding from the first bytes, holding them back until they do.
    void Start(std::string_view& bytes);
    void Take(std::string_view bytes);
    // UTF-16 text, turned into UTF-8 and taken.
    void TakeUtf16(std::string_view bytes);
    void BreakOff();
    void EndLine();

    std::vector<std::string> lines_;
    std::string line_;      // the first bytes of the line under way
    bool inLine_ = false;   // bytes were seen since the last line end
    bool afterCr_ = false;  // the last byte was a CR, so an LF now belongs to it
    bool ended_ = false;
    std::string start_;       // the first bytes, while they may be a byte-order mark
    bool pastStart_ = false;  // the first bytes have told whether they are one
    Encoding encoding_ = Encoding::Bytes;
    std::string utf8_;       // UTF-16 text of one Feed, in UTF-8
    int oddByte_ = -1;       // UTF-16: the first byte of a code unit whose second is to come
    char16_t highHalf_ = 0;  // UTF-16: a high surrogate whose low one is to come
    std::size_t brokenInLine_ = 0;
};

struct ListFileResult {
    std::vector<std::string> lines;  // after a failure: the whole lines read before it
    bool ok = false;
    int error = 0;  // the errno value of the failure, 0 when ok
    // The line in which the file's UTF-16 text broke off (ListFileReader::BrokenInLine);
    // the file was read (ok), and `lines` are the ones before it.
    std::size_t brokenInLine = 0;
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
