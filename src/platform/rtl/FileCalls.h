#pragma once
// The system calls by which an output file's bytes reach the disk and its new file takes
// the old one's place. They go through the installed FileCalls: the system's, or one that a
// test puts in their place to see their order or to make one of them fail. The writer's
// thread calls them; one that a test installs must bear that.
#include <sys/types.h>

namespace rtl {

class FileCalls {
  public:
    virtual ~FileCalls() = default;
    virtual ssize_t Write(int fd, const void* bytes, size_t count);
    virtual int Ftruncate(int fd, off_t length);
    virtual int Fdatasync(int fd);
    // Starts writing the file's changed pages to the disk without waiting for them, so
    // that the flush at its end has little left to wait for. Only advice: a failure
    // changes nothing.
    virtual int StartWriteback(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* name);
};

// The calls in use; the system's unless a test installed others.
FileCalls& Calls();
// Puts `calls` in place (nullptr: the system's again). Only while no file is being written.
void InstallFileCalls(FileCalls* calls);

}  // namespace rtl
