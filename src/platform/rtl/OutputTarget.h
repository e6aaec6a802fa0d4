#pragma once
// Where an output file's bytes go and how they take the place of the file that is there:
// the file a name stands for once its links are followed, and one of three ways to write
// it. Errors are errno values. Open runs on the thread that opens the file; the rest on
// the disk's thread, through the calls of FileCalls.h.
#include <cstdint>
#include <string>
#include <string_view>

namespace rtl {

enum class TWriteMode : std::uint8_t {
    // Into a new file beside the chosen one, flushed to the disk and renamed over it at the
    // close: until then, and whenever that fails, the file that was there stays as it was.
    Replace,
    // Straight into what is no plain file (a device, a pipe): it cannot be replaced.
    Through,
    // Straight into a plain file whose folder takes no new one, emptied only when the first
    // byte is written or at the close, so that a download that brings nothing leaves it.
    EmptyFirst,
};

class TOutputTarget {
  public:
    // Opens the output for `name`; returns 0 or the errno value of the failure. A file
    // already there must be one that may be written (it is opened for writing without
    // being emptied, which asks what a write would: its permission bits, a read-only file
    // system, a file being run), and a pipe that nobody reads is refused.
    int Open(const std::string& name);

    TWriteMode Mode() const { return mode_; }
    // Writes all of `bytes`; 0 or the errno value.
    int Write(std::string_view bytes);
    // Ends the output after `error` (0: none so far): a new file is flushed to the disk and
    // put in place, or removed when anything failed. Returns the first error.
    int Finish(int error);
    // Ends the output putting nothing in place: a new file is removed.
    void Abandon();

  private:
    TWriteMode mode_ = TWriteMode::Replace;
    int descriptor_ = -1;
    std::string target_;      // the file that is replaced: the name with its links followed
    std::string temporary_;   // Replace: the new file beside it, hidden (".name.XXXXXX")
    bool emptied_ = false;    // EmptyFirst: the file was emptied
    std::size_t unsent_ = 0;  // Replace: bytes written since the disk was last set writing
};

}  // namespace rtl
