#pragma once
// The run time's buffered output file: write bytes without a line end, close. Every
// failure raises EInOutError with the run time's code and the reason in words.
//
// A file that is already there is replaced only by a complete new one (OutputTarget.h):
// until Close has put the new file in place, and whenever that fails, the file that was
// there stays as it was. The new file takes the old one's mode (and owner, where that may
// be given); a name that is a symbolic link has its target replaced, and the link stays.
//
// The bytes reach the disk on the disk's own thread (DiskWriter.h): Write only gathers
// them, and whatever waits for the disk handles the window's messages meanwhile. Each wait
// is a TWait that the disk's thread ends when what it waits for is done; the caller's own
// wait, which its Stop or its session's end ends, ends it too (TWait::EndWith).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Wait.h"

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
    // Takes the bytes; they go to the disk as its thread gets to them. A failure of the
    // disk's is raised by the next Write or by Close.
    void Write(std::string_view bytes);
    // True while the bytes taken and not yet written are few enough for another Write. A
    // writer of many small pieces (a download) asks before it fetches the next one.
    bool HasRoom();
    // Waits, handling messages, until HasRoom(): the end of the block the disk is writing
    // ends the wait, and so does the end of `with` (a Stop, the session's end).
    void WaitForRoom(const TWait& with);
    // Writes out what is left and puts the new file in place, waiting for the disk while
    // the window answers. The file counts as closed even when that fails; the new file is
    // then removed and the old one is as it was. Returns true when done: the disk's thread
    // ends the wait when it has done the file. When `giveUpWith` is ended first (or the
    // program ends), returns false at once: the disk's thread finishes the file alone, and
    // `lateEnd` is called on this thread with 0 or the errno value of the failure once it
    // has. `whileWaiting` is called when the wait begins, and again each time the disk's
    // thread takes up a job of this file while the close waits (what was left to the disk
    // before it is then written), so that the caller can show what it waits for.
    bool Close(const TWait* giveUpWith = nullptr, std::function<void(int errnoValue)> lateEnd = {},
               const std::function<void()>& whileWaiting = {});
    // Closes without putting anything in place: the new file is removed, and the file that
    // was there is as it was (unless the bytes went straight into it). Waits for nothing:
    // the disk's thread closes the file, after a write still under way, and removes the
    // new one. Does nothing when the file is not open.
    void Discard() noexcept;
    bool IsOpen() const { return stream_ != nullptr; }
    // The bytes that Write has taken since Rewrite.
    std::uint64_t Written() const { return written_; }
    // The errno value of the failure that the last Write or Close raised, until Rewrite;
    // 0 when none did.
    int Failure() const { return failure_; }

    // What the disk's thread writes at a time, at least: a download's chunks of at most
    // 255 bytes become few large writes.
    static constexpr std::size_t kBufferSize = 64 * 1024;
    // The most bytes that wait for the disk, the block it is writing included, before
    // HasRoom says no.
    static constexpr std::size_t kMostWaiting = 4 * kBufferSize;

  private:
    struct Stream;
    // On the disk's thread, as a job of the file begins: a close that waits is told.
    static void TellTakenUp(const std::shared_ptr<Stream>& s);
    // Hands what waits to the disk when its thread has nothing more of this file to do.
    void HandWhenFree();
    [[noreturn]] void Raise(int errnoValue);

    std::string name_;
    std::shared_ptr<Stream> stream_;
    std::string waiting_;  // taken and not yet handed to the disk
    std::uint64_t written_ = 0;
    int failure_ = 0;
};

// How many files were given up (Discard, or a Close that returned before the disk was done)
// and are still with the disk's thread: whatever is handed to the disk now comes after them.
int FilesLeftToTheDisk();

// The reason for an errno value in words, as the system gives it in the C locale
// (Reason.h).
std::string InOutErrorText(int errnoValue);
// The run time's I/O error for an errno value (its code, the reason in words).
[[noreturn]] void RaiseInOutError(int errnoValue);

}  // namespace rtl
