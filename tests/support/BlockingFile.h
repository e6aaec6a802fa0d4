#pragma once
// A plain file whose every opening blocks until the test lets it go, as a file on a
// stalled network disk holds whoever reads it: a write lease on it (fcntl F_SETLEASE) holds
// each open of it in the kernel until the lease is given up. The lease's holder is told of
// every such open; the file then notes whether the GUI thread was the one held (the window
// froze), and lets it go at once, so that a test fails instead of hanging.
#include <sys/types.h>

#include <atomic>
#include <string>
#include <thread>

class BlockingFile {
  public:
    // Makes the file with `bytes` and takes the lease; to be made on the GUI thread.
    BlockingFile(std::string path, const std::string& bytes);
    ~BlockingFile();
    BlockingFile(const BlockingFile&) = delete;
    BlockingFile& operator=(const BlockingFile&) = delete;

    // Why no such file could be made here; empty when it was.
    const std::string& Unavailable() const { return unavailable_; }
    const std::string& Path() const { return path_; }
    // Someone opened the file (to read what it holds).
    bool Opened() const { return opened_.load(); }
    // The GUI thread was held in that open: the window did not answer.
    bool HeldTheGuiThread() const { return heldGui_.load(); }

  private:
    void Watch();
    void Release();

    std::string path_;
    std::string unavailable_;
    int fd_ = -1;
    int notices_[2] = {-1, -1};  // the lease's notices, from the signal handler
    pid_t guiThread_ = 0;
    std::atomic<bool> opened_{false};
    std::atomic<bool> heldGui_{false};
    std::thread watcher_;
};
