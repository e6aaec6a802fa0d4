#include "platform/rtl/TextFile.h"

#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Replacement.h"

namespace rtl {

namespace {

// The run time's numbers for the failures a file meets, and its texts for them.
struct IoError {
    int code;
    const char* text;
};

IoError IoErrorFor(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return {2, "File not found"};
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            return {3, "Invalid filename"};
        case EMFILE:
        case ENFILE:
            return {4, "Too many open files"};
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
            return {5, "File access denied"};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {101, "Disk full"};
        default:
            return {0, nullptr};
    }
}

// The new file takes the old one's owner and mode (in this order, since giving a file
// away clears its set-user-ID bit). What cannot be kept stays as the new file has it: an
// owner that only the system's administrator may give (a group the writer is in may be
// given), or a file system without modes.
void KeepOwnerAndMode(int made, const struct stat& old) {
    struct stat now {};
    if (::fstat(made, &now) == 0 && (now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
        ::fchown(made, old.st_uid, old.st_gid) != 0) {
        static_cast<void>(::fchown(made, static_cast<uid_t>(-1), old.st_gid) == 0);
    }
    ::fchmod(made, old.st_mode & 07777);
}

}  // namespace

void RaiseInOutError(int errnoValue) {
    const IoError e = IoErrorFor(errnoValue);
    if (e.text != nullptr) {
        throw EInOutError(e.code, e.text);
    }
    const int code = 10000 + errnoValue;
    throw EInOutError(code, "I/O error " + std::to_string(code));
}

TTextFile::~TTextFile() {
    Discard();
}

void TTextFile::Rewrite() {
    Discard();
    written_ = 0;
    emptyFirst_ = false;
    target_ = FollowLinks(name_);
    // Opening the file that is there for writing, without emptying it, asks what the system
    // would ask of a write into it: its permission bits, a read-only file system, a file
    // being run. Non-blocking, so that a pipe nobody reads is refused rather than waited for.
    int there = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat old {};
    if (there >= 0) {
        if (::fstat(there, &old) != 0) {
            const int error = errno;
            ::close(there);
            RaiseInOutError(error);
        }
        if (!S_ISREG(old.st_mode)) {
            // A device or a pipe is written as it is: it cannot be replaced by a file.
            ::fcntl(there, F_SETFL, ::fcntl(there, F_GETFL) & ~O_NONBLOCK);
            Start(there);
            return;
        }
    } else if (errno != ENOENT) {
        RaiseInOutError(errno);
    }
    // The new file may be read by no one else until it takes the old one's mode; a file
    // made afresh gets the mode the umask gives any new file.
    const int made = CreateBeside(target_, there >= 0 ? 0600 : 0666, temporary_);
    if (made < 0) {
        const int error = errno;
        if (there >= 0 && (error == EACCES || error == EPERM)) {
            // The folder takes no new file, but the file itself may be written.
            emptyFirst_ = true;
            Start(there);
            return;
        }
        if (there >= 0) {
            ::close(there);
        }
        RaiseInOutError(error);
    }
    if (there >= 0) {
        ::close(there);
        KeepOwnerAndMode(made, old);
    }
    Start(made);
}

void TTextFile::Start(int descriptor) {
    file_ = ::fdopen(descriptor, "wb");
    if (file_ == nullptr) {
        const int error = errno;
        ::close(descriptor);
        if (!temporary_.empty()) {
            ::unlink(temporary_.c_str());
            temporary_.clear();
        }
        RaiseInOutError(error);
    }
    if (!buffer_) {
        buffer_ = std::make_unique<char[]>(kBufferSize);
    }
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferSize);
}

void TTextFile::Write(std::string_view bytes) {
    if (file_ == nullptr) {
        throw EInOutError(103, "File not open");
    }
    if (bytes.empty()) {
        return;
    }
    if (emptyFirst_) {
        if (::ftruncate(::fileno(file_), 0) != 0) {
            RaiseInOutError(errno);
        }
        emptyFirst_ = false;
    }
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        RaiseInOutError(errno != 0 ? errno : EIO);
    }
    written_ += bytes.size();
}

void TTextFile::Close() {
    if (file_ == nullptr) {
        throw EInOutError(103, "File not open");
    }
    std::FILE* f = file_;
    file_ = nullptr;
    int error = 0;
    auto note = [&error](bool failed) {
        if (failed && error == 0) {
            error = errno != 0 ? errno : EIO;
        }
    };
    errno = 0;
    note(emptyFirst_ && ::ftruncate(::fileno(f), 0) != 0);
    emptyFirst_ = false;
    note(std::fflush(f) != 0);
    // The new file's bytes are on the disk before its name is: after a crash the name
    // holds the old file or the new one, never a new one without its bytes. A file system
    // that keeps no such promise says EINVAL.
    if (!temporary_.empty() && error == 0 && ::fdatasync(::fileno(f)) != 0 && errno != EINVAL) {
        note(true);
    }
    note(std::fclose(f) != 0);
    if (!temporary_.empty()) {
        note(error == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0);
        if (error != 0) {
            ::unlink(temporary_.c_str());
        }
        temporary_.clear();
    }
    if (error != 0) {
        RaiseInOutError(error);
    }
}

void TTextFile::Discard() noexcept {
    if (file_ == nullptr) {
        return;
    }
    if (!temporary_.empty()) {
        // What is still buffered would only be written into a file that goes.
        ::__fpurge(file_);
    }
    std::fclose(file_);
    file_ = nullptr;
    emptyFirst_ = false;
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

}  // namespace rtl
