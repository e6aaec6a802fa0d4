#pragma once
// The run time's buffered output file: write bytes without a line end, close. Every
// failure raises EInOutError with the run time's message.
//
// A file that is already there is replaced only by a complete new one: the bytes go to a
// new file beside it, in the same folder, which is flushed to the disk and renamed over it
// when Close succeeds. Until then, and whenever that fails, the file that was there stays
// as it was. The new file takes the old one's mode (and owner, where that may be given);
// a name that is a symbolic link has its target replaced, and the link stays.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace rtl {

class TTextFile {
  public:
    TTextFile() = default;
    TTextFile(const TTextFile&) = delete;
    TTextFile& operator=(const TTextFile&) = delete;
    // A file still open is given up, as Discard does.
    ~TTextFile();

    void Assign(const std::string& fileName) { name_ = fileName; }
    const std::string& FileName() const { return name_; }
    // Opens the file for output, to be created or to have its contents replaced. A file
    // already there must be one that may be written; nothing of it changes before Close.
    // Two kinds are written straight into instead, as the only way there is: what is no
    // plain file (a device, a pipe), and a file whose folder takes no new one, which is
    // emptied only when the first byte is written (or at Close).
    void Rewrite();
    void Write(std::string_view bytes);
    // Writes out the buffer and puts the new file in place. The file counts as closed even
    // when that fails; the new file is then removed and the old one is as it was.
    void Close();
    // Closes without putting anything in place: the new file is removed, and the file that
    // was there is as it was (unless the bytes went straight into it). Does nothing when
    // the file is not open.
    void Discard() noexcept;
    bool IsOpen() const { return file_ != nullptr; }
    // The bytes that Write has taken since Rewrite.
    std::uint64_t Written() const { return written_; }

  private:
    void Start(int descriptor);

    // A download writes one chunk of at most 255 bytes at a time: a buffer of this size
    // turns them into few large writes of the file.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::string name_;
    std::string target_;       // the file that is replaced: the name with its links followed
    std::string temporary_;    // the new file beside it; empty when writing straight into it
    bool emptyFirst_ = false;  // straight into a plain file that has not been emptied yet
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    std::uint64_t written_ = 0;
};

// The run time's I/O error for an errno value (code and message).
[[noreturn]] void RaiseInOutError(int errnoValue);

}  // namespace rtl
