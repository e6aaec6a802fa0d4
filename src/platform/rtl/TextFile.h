#pragma once
// The run time's buffered output file: create or truncate, write bytes without a line
// end, close. Every failure raises EInOutError with the run time's message.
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
    ~TTextFile();

    void Assign(const std::string& fileName) { name_ = fileName; }
    const std::string& FileName() const { return name_; }
    // Creates the file, or empties it if it exists.
    void Rewrite();
    void Write(std::string_view bytes);
    // Writes out the buffer and closes; the file counts as closed even when that fails.
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

  private:
    // A download writes one chunk of at most 255 bytes at a time: a buffer of this size
    // turns them into few large writes of the file.
    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::string name_;
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_;
};

// The run time's I/O error for an errno value (code and message).
[[noreturn]] void RaiseInOutError(int errnoValue);

}  // namespace rtl
