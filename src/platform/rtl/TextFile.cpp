#include "platform/rtl/TextFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/rtl/DiskWriter.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/OutputTarget.h"
#include "platform/rtl/Reason.h"

namespace rtl {

namespace {

// The run time's numbers for the failures a file meets; 0 for the others, which are
// numbered 10000 + errno.
int IoErrorCode(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return 2;
        case ENOTDIR:
        case ENAMETOOLONG:
        case EINVAL:
            return 3;
        case EMFILE:
        case ENFILE:
            return 4;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
            return 5;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return 101;
        default:
            return 10000 + errnoValue;
    }
}

// Files given up and still with the disk: counted up on this thread, down on the disk's.
std::atomic<int> filesLeft{0};

}  // namespace

int FilesLeftToTheDisk() {
    return filesLeft.load();
}

// One opened output: its target, which the disk's thread writes once it is open, and what
// the two threads tell each other about it.
struct TTextFile::Stream {
    TOutputTarget target;

    std::mutex mutex;
    std::atomic<int> error{0};  // the first failure of the disk's; written under the mutex
    int jobs = 0;               // blocks handed to the disk and not yet written
    // The bytes of the block handed to the disk and not yet written; written under the
    // mutex, read for every chunk of a download without it.
    std::atomic<std::size_t> inFlight{0};
    bool givenUp = false;  // what is still to be written is not wanted
    bool finished = false;
    bool left = false;        // no one waits for the end: it goes to lateEnd
    bool roomWanted = false;  // a wait for room waits for the block being written
    bool closing = false;     // a close waits, and is told when the disk takes up the file
    std::string spare;        // a buffer the disk has written, to be filled again
    std::function<void(int)> lateEnd;

    // The waits under way and what the close shows while it waits: only the waiting
    // thread reads or writes them, in what the disk's thread delivers to it too, so that
    // an end delivered after its wait has returned finds none and changes nothing.
    // A wait for room may start in a handler inside another (not one of a download, whose
    // next chunk is not told before it has read this one): the room ends them all.
    std::vector<TWait*> roomWaits;
    TWait* closeWait = nullptr;
    const std::function<void()>* whileWaiting = nullptr;

    // Read for every chunk of a download: without the lock.
    int Error() const { return error.load(); }
    bool Finished() {
        const std::lock_guard lock(mutex);
        return finished;
    }
};

std::string InOutErrorText(int errnoValue) {
    return SystemReason(errnoValue);
}

void RaiseInOutError(int errnoValue) {
    throw EInOutError(IoErrorCode(errnoValue), InOutErrorText(errnoValue));
}

TTextFile::~TTextFile() {
    Discard();
}

void TTextFile::TellTakenUp(const std::shared_ptr<Stream>& s) {
    {
        const std::lock_guard lock(s->mutex);
        if (!s->closing) {
            return;
        }
    }
    DeliverFromDisk([s] {
        if (s->whileWaiting != nullptr) {
            (*s->whileWaiting)();
        }
    });
}

void TTextFile::Raise(int errnoValue) {
    failure_ = errnoValue;
    RaiseInOutError(errnoValue);
}

void TTextFile::Rewrite() {
    Discard();
    written_ = 0;
    failure_ = 0;
    auto stream = std::make_shared<Stream>();
    if (const int error = stream->target.Open(name_); error != 0) {
        Raise(error);
    }
    stream_ = std::move(stream);
}

void TTextFile::HandWhenFree() {
    if (waiting_.size() < kBufferSize) {
        return;
    }
    // Two buffers take turns: the one the disk has written comes back to be filled again.
    std::string next;
    {
        const std::lock_guard lock(stream_->mutex);
        if (stream_->jobs != 0) {
            return;
        }
        ++stream_->jobs;
        stream_->inFlight = waiting_.size();
        next = std::move(stream_->spare);
    }
    next.clear();
    next.reserve(kBufferSize + 256);
    HandToDisk([s = stream_, bytes = std::exchange(waiting_, std::move(next))]() mutable {
        TellTakenUp(s);
        bool wanted = false;
        {
            const std::lock_guard lock(s->mutex);
            wanted = s->error == 0 && !s->givenUp;
        }
        const int error = wanted ? s->target.Write(bytes) : 0;
        bool roomWanted = false;
        {
            const std::lock_guard ran(s->mutex);
            if (s->error == 0) {
                s->error = error;
            }
            --s->jobs;
            s->inFlight = 0;
            s->spare = std::move(bytes);
            roomWanted = std::exchange(s->roomWanted, false);
        }
        // The room that a wait waits for has come (or the failure that ends the writing).
        if (roomWanted) {
            DeliverFromDisk([s] {
                for (TWait* wait : s->roomWaits) {
                    wait->End();
                }
            });
        }
    });
}

void TTextFile::Write(std::string_view bytes) {
    if (!stream_) {
        throw EInOutError(103, "File not open");
    }
    if (const int error = stream_->Error(); error != 0) {
        Raise(error);
    }
    if (bytes.empty()) {
        return;
    }
    waiting_.append(bytes);
    written_ += bytes.size();
    HandWhenFree();
}

bool TTextFile::HasRoom() {
    if (!stream_) {
        return true;
    }
    HandWhenFree();
    // The block the disk is writing counts too: a disk that stalls in a write that took a
    // whole bound of bytes (its thread came late to the ones before) holds the download
    // back as much as one that stalls block by block.
    return waiting_.size() + stream_->inFlight.load() < kMostWaiting || stream_->Error() != 0;
}

void TTextFile::WaitForRoom(const TWait& with) {
    if (HasRoom() || with.Ended()) {
        return;
    }
    // No room means a block is being written: its end ends the wait, unless that has come
    // already, and then the room is there.
    const std::shared_ptr<Stream> s = stream_;
    {
        const std::lock_guard lock(s->mutex);
        if (s->jobs == 0) {
            return;
        }
        s->roomWanted = true;
    }
    TWait room;
    room.EndWith(with);
    s->roomWaits.push_back(&room);
    struct Leave {
        Stream& s;
        ~Leave() { s.roomWaits.pop_back(); }
    } leave{*s};
    WaitForDisk(room);
}

bool TTextFile::Close(const TWait* giveUpWith, std::function<void(int)> lateEnd,
                      const std::function<void()>& whileWaiting) {
    if (!stream_) {
        throw EInOutError(103, "File not open");
    }
    const std::shared_ptr<Stream> s = std::move(stream_);
    if (whileWaiting) {
        const std::lock_guard lock(s->mutex);
        s->closing = true;
    }
    HandToDisk([s, bytes = std::exchange(waiting_, {})] {
        TellTakenUp(s);
        int error = s->Error();
        if (error == 0 && !bytes.empty()) {
            error = s->target.Write(bytes);
        }
        error = s->target.Finish(error);
        std::function<void(int)> late;
        {
            const std::lock_guard lock(s->mutex);
            s->error = error;
            s->finished = true;
            if (s->left) {
                late = std::move(s->lateEnd);
                --filesLeft;
            }
        }
        if (late) {
            DeliverFromDisk([late = std::move(late), error] { late(error); });
            return;
        }
        // The file is done: that ends the close's wait, if it still waits.
        DeliverFromDisk([s] {
            if (s->closeWait != nullptr) {
                s->closeWait->End();
            }
        });
    });
    if (!s->Finished() && (giveUpWith == nullptr || !giveUpWith->Ended())) {
        TWait done;
        if (giveUpWith != nullptr) {
            done.EndWith(*giveUpWith);
        }
        s->closeWait = &done;
        s->whileWaiting = whileWaiting ? &whileWaiting : nullptr;
        struct Leave {
            Stream& s;
            ~Leave() {
                s.closeWait = nullptr;
                s.whileWaiting = nullptr;
            }
        } leave{*s};
        if (whileWaiting) {
            whileWaiting();
        }
        WaitForDisk(done);
    }
    {
        const std::lock_guard lock(s->mutex);
        s->closing = false;
        if (!s->finished) {
            s->left = true;
            s->lateEnd = std::move(lateEnd);
            ++filesLeft;
            return false;
        }
    }
    if (const int error = s->Error(); error != 0) {
        Raise(error);
    }
    return true;
}

void TTextFile::Discard() noexcept {
    if (!stream_) {
        return;
    }
    const std::shared_ptr<Stream> s = std::move(stream_);
    waiting_.clear();
    {
        const std::lock_guard lock(s->mutex);
        s->givenUp = true;
    }
    // Closing and removing the file may wait for the disk as a write does: the disk's
    // thread does it, after a write of the file still under way.
    ++filesLeft;
    HandToDisk([s] {
        s->target.Abandon();
        --filesLeft;
    });
}

}  // namespace rtl
