#include "platform/rtl/FileCalls.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace rtl {

namespace {

// Never destroyed: the disk's thread may still close a file while the program ends.
FileCalls& SystemCalls() {
    static FileCalls* calls = new FileCalls;
    return *calls;
}

std::atomic<FileCalls*> installed{nullptr};

}  // namespace

ssize_t FileCalls::Write(int fd, const void* bytes, size_t count) {
    return ::write(fd, bytes, count);
}

int FileCalls::Ftruncate(int fd, off_t length) {
    return ::ftruncate(fd, length);
}

int FileCalls::Fdatasync(int fd) {
    return ::fdatasync(fd);
}

int FileCalls::StartWriteback(int fd) {
    // From the start to the end of the file: pages already on their way are passed over.
    return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int FileCalls::Close(int fd) {
    return ::close(fd);
}

int FileCalls::Rename(const char* from, const char* to) {
    return std::rename(from, to);
}

int FileCalls::Unlink(const char* name) {
    return ::unlink(name);
}

FileCalls& Calls() {
    FileCalls* calls = installed.load();
    return calls != nullptr ? *calls : SystemCalls();
}

void InstallFileCalls(FileCalls* calls) {
    installed.store(calls);
}

}  // namespace rtl
