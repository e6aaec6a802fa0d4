#include "platform/rtl/TextFile.h"

#include <cerrno>

#include "platform/rtl/Exceptions.h"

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
    if (file_ != nullptr) {
        std::fclose(file_);
    }
}

void TTextFile::Rewrite() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    errno = 0;
    file_ = std::fopen(name_.c_str(), "wb");
    if (file_ == nullptr) {
        RaiseInOutError(errno != 0 ? errno : EINVAL);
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
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        RaiseInOutError(errno != 0 ? errno : EIO);
    }
}

void TTextFile::Close() {
    if (file_ == nullptr) {
        throw EInOutError(103, "File not open");
    }
    std::FILE* f = file_;
    file_ = nullptr;
    errno = 0;
    const bool flushed = std::fflush(f) == 0;
    const int flushErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!flushed || !closed) {
        RaiseInOutError(flushErrno != 0 ? flushErrno : (errno != 0 ? errno : EIO));
    }
}

}  // namespace rtl
