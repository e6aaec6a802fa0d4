#include "platform/winsock/Connection.h"

#include <cerrno>

#include "platform/ui/WinControl.h"
#include "platform/winsock/BlockingHook.h"
#include "platform/winsock/ErrnoMap.h"
#include "platform/winsock/NotificationPoster.h"
#include "platform/winsock/PosixSocket.h"
#include "platform/winsock/WinSockTypes.h"

namespace winsock {

namespace {

bool WouldBlock(long rc) {
    return rc == -EAGAIN || rc == -EWOULDBLOCK;
}

// Errors with which connect tells how the attempt ended rather than that it was wrong.
bool IsOutcome(int errnoValue) {
    return errnoValue == ECONNREFUSED || errnoValue == ENETUNREACH || errnoValue == EHOSTUNREACH ||
           errnoValue == ETIMEDOUT || errnoValue == ECONNRESET;
}

}  // namespace

Connection::Connection(int fd, std::uint16_t handle, BlockingHook& hook, NotificationPoster& poster)
    : fd_(fd), handle_(handle), hook_(hook), poster_(poster) {}

Connection::~Connection() {
    Close();
}

bool Connection::EnsureWatched() {
    if (watchKey_ != 0) {
        return true;
    }
    if (closed_) {
        return false;
    }
    // Close() forgets the key before the connection goes, so `this` outlives the listener.
    watchKey_ = poster_.Watch().Watch(fd_, [this](bool readable, bool writable, bool troubled) {
        OnReady(readable, writable, troubled);
    });
    return watchKey_ != 0;
}

int Connection::SetNonBlocking(bool on) {
    CarryOutShutdown();
    if (!on && events_ != 0) {
        return -WSAEINVAL;  // a selected socket stays non-blocking
    }
    nonBlocking_ = on;
    if (on && phase_ == Phase::Connecting) {
        EnsureWatched();
    }
    return 0;
}

int Connection::Select(HWND window, UINT msg, long events) {
    CarryOutShutdown();
    if (events != 0 && window == nullptr) {
        return -WSAEINVAL;
    }
    ++selection_;
    events_ = events;
    window_ = events != 0 ? window : nullptr;
    msg_ = msg;
    // What was posted under the old selection is dropped: announce again what is owed.
    Advance(StreamEvent::Reselected);
    if (events != 0) {
        nonBlocking_ = true;
        EnsureWatched();
        // Data that is already waiting is announced at once.
        Fill();
    }
    Refresh();
    return 0;
}

int Connection::Connect(std::uint32_t addressNet, std::uint16_t portNet) {
    CarryOutShutdown();
    switch (phase_) {
        case Phase::Connecting:
            return -WSAEALREADY;
        case Phase::Connected:
            return -WSAEISCONN;
        case Phase::Failed:
            return -WSAEINVAL;
        case Phase::Idle:
            break;
    }
    // Watched before the attempt, so that its end is told however soon it comes.
    EnsureWatched();
    const int rc = posix::Connect(fd_, addressNet, portNet);
    if (rc == 0) {
        phase_ = Phase::Connected;
        Advance(StreamEvent::Connected);
        Post(FD_CONNECT, 0);
        connectPosted_ = true;
        Refresh();
        return 0;
    }
    if (rc == -EINPROGRESS || WouldBlock(rc)) {
        phase_ = Phase::Connecting;
        if (nonBlocking_) {
            return -WSAEWOULDBLOCK;
        }
        const int waited = WaitFor(Waiting::Write);
        if (waited != 0) {
            return -waited;
        }
        FinishConnect();
        // News of data that came while the connect was waited for went unused.
        Fill();
        Refresh();
        return phase_ == Phase::Connected ? 0 : -connectError_;
    }
    const int code = ErrorFromErrno(-rc);
    if (!IsOutcome(-rc)) {
        return -code;
    }
    phase_ = Phase::Failed;
    connectError_ = code;
    if (nonBlocking_) {
        // Told at once by the kernel, but an asynchronous attempt ends by notification.
        Post(FD_CONNECT, code);
        connectPosted_ = true;
        return -WSAEWOULDBLOCK;
    }
    return -code;
}

void Connection::FinishConnect(bool troubled) {
    // A connect that ended without an error or a hang-up has succeeded: asking the kernel
    // again is needed only when it may have failed.
    const int e = troubled ? posix::TakeError(fd_) : 0;
    if (e == 0) {
        phase_ = Phase::Connected;
        Advance(StreamEvent::Connected);
    } else if (e == ECONNRESET) {
        // The connection was made and then reset before its completion was looked at: it
        // connected, and the reset ends the stream after whatever came before it.
        phase_ = Phase::Connected;
        streamError_ = WSAECONNRESET;
        Advance(StreamEvent::Connected);
    } else {
        phase_ = Phase::Failed;
        connectError_ = ErrorFromErrno(e);
    }
    if (!connectPosted_) {
        Post(FD_CONNECT, connectError_);
        connectPosted_ = true;
    }
    Refresh();
}

long Connection::Send(const char* data, long size) {
    CarryOutShutdown();
    if (connectError_ != 0) {
        return -connectError_;
    }
    if (phase_ != Phase::Connected) {
        return -WSAENOTCONN;
    }
    if (sendShut_) {
        return -WSAESHUTDOWN;
    }
    if (size < 0) {
        return -WSAEINVAL;
    }
    long total = 0;
    while (total < size) {
        const long n = posix::Write(fd_, data + total, static_cast<std::size_t>(size - total));
        if (n > 0) {
            total += n;
            if (nonBlocking_) {
                break;
            }
            continue;
        }
        if (n == 0) {
            break;
        }
        if (WouldBlock(n)) {
            if (nonBlocking_) {
                return total > 0 ? total : -WSAEWOULDBLOCK;
            }
            const int waited = WaitFor(Waiting::Write);
            if (waited != 0) {
                return total > 0 ? total : -waited;
            }
            continue;
        }
        const int code =
            (n == -EPIPE && sendShut_) ? WSAESHUTDOWN : ErrorFromErrno(static_cast<int>(-n));
        return total > 0 ? total : -code;
    }
    return total;
}

long Connection::Receive(char* out, long size, bool peek) {
    CarryOutShutdown();
    if (connectError_ != 0) {
        return -connectError_;
    }
    if (phase_ == Phase::Connecting) {
        return nonBlocking_ ? -WSAEWOULDBLOCK : -WSAENOTCONN;
    }
    if (phase_ != Phase::Connected) {
        return -WSAENOTCONN;
    }
    if (recvShut_) {
        return -WSAESHUTDOWN;
    }
    if (size < 0) {
        return -WSAEINVAL;
    }
    while (true) {
        Fill();
        if (HoldsData(stream_)) {
            const auto n =
                static_cast<long>(buffer_.Take(out, static_cast<std::size_t>(size), peek));
            // Any recv lets FD_READ come again while data is left.
            Advance(buffer_.Empty() ? StreamEvent::TookLast : StreamEvent::TookSome);
            // Read the next block while the caller digests this chunk, so that the next
            // FD_READ can go out at once; the watch's news of data that came while the
            // block lasted was passed over, so the kernel is asked now.
            Fill();
            Refresh();
            return n;
        }
        if (HasFailed(stream_)) {
            Advance(StreamEvent::ToldError);
            Refresh();
            return -streamError_;
        }
        if (HasEnded(stream_)) {
            Refresh();
            return 0;
        }
        if (nonBlocking_) {
            return -WSAEWOULDBLOCK;
        }
        const int waited = WaitFor(Waiting::Read);
        if (waited != 0) {
            return -waited;
        }
    }
}

int Connection::Shutdown(int how) {
    CarryOutShutdown();
    if (how < SD_RECEIVE || how > SD_BOTH) {
        return -WSAEINVAL;
    }
    if (phase_ != Phase::Connected) {
        return -WSAENOTCONN;
    }
    // The shutdown of both directions is how a socket is closed: a FIN that wakes the peer,
    // followed at once by the reset of an abortive close. Held back, the FIN is sent only
    // when no such close follows. Only where a loop runs that tells it before it sleeps,
    // and on a connection that is not known to be broken, where the kernel says ENOTCONN.
    if (how == SD_BOTH && BlockingHook::CanDispatch() && streamError_ == 0 && !HasFailed(stream_)) {
        shutdownHeld_ = true;
        recvShut_ = true;
        sendShut_ = true;
        Refresh();
        return 0;
    }
    const int rc = posix::Shutdown(fd_, how);
    if (rc != 0) {
        return -ErrorFromErrno(-rc);
    }
    if (how != SD_SEND) {
        recvShut_ = true;
    }
    if (how != SD_RECEIVE) {
        sendShut_ = true;
    }
    Refresh();
    return 0;
}

void Connection::CarryOutShutdown() {
    if (shutdownHeld_) {
        shutdownHeld_ = false;
        posix::Shutdown(fd_, SD_BOTH);
    }
}

int Connection::SetLinger(bool on, int seconds) {
    const int rc = posix::SetLinger(fd_, on, seconds);
    if (rc != 0) {
        return -ErrorFromErrno(-rc);
    }
    abortiveClose_ = on && seconds == 0;
    return 0;
}

long Connection::BytesWaiting() {
    CarryOutShutdown();
    const long kernel = posix::BytesWaiting(fd_);
    return static_cast<long>(buffer_.Size()) + (kernel > 0 ? kernel : 0);
}

void Connection::Close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    // An abortive close resets the connection: a shutdown held back is not needed.
    if (!abortiveClose_) {
        CarryOutShutdown();
    }
    shutdownHeld_ = false;
    ++selection_;
    events_ = 0;
    window_ = nullptr;
    hook_.CancelFor(this);
    // Closing the descriptor takes it out of the watch's set; nothing told of it after
    // this reaches this connection.
    if (watchKey_ != 0) {
        poster_.Watch().Forget(watchKey_);
        watchKey_ = 0;
    }
    posix::Close(fd_);
    fd_ = -1;
    buffer_.Release();
}

void Connection::OnReady(bool readable, bool writable, bool troubled) {
    if (closed_) {
        return;
    }
    if (writable) {
        if (waiting_ == Waiting::Write) {
            hook_.Ready(this);
        } else if (phase_ == Phase::Connecting) {
            FinishConnect(troubled);
        }
    }
    if (readable) {
        if (waiting_ == Waiting::Read) {
            hook_.Ready(this);
        } else {
            // While bytes are read ahead this news is not needed: the recv that takes the
            // last of them reads the kernel again.
            Fill();
            Refresh();
        }
    }
}

int Connection::WaitFor(Waiting what) {
    const bool write = what == Waiting::Write;
    if (!BlockingHook::CanDispatch() || !EnsureWatched()) {
        posix::WaitReady(fd_, write);
        return 0;
    }
    // The call that failed with "would block" came just before: whatever changes after it
    // is told by the watch.
    waiting_ = what;
    const int rc = hook_.Wait(this);
    waiting_ = Waiting::None;
    if (closed_) {
        return WSAEINTR;
    }
    Refresh();
    return rc;
}

void Connection::Advance(StreamEvent event) {
    stream_ = After(stream_, event);
}

bool Connection::CanFill() const {
    return stream_ == Stream::Idle && !recvShut_ && !closed_;
}

void Connection::Fill() {
    if (!CanFill()) {
        return;
    }
    const long n = posix::Read(fd_, buffer_.Space(), buffer_.SpaceSize());
    if (n > 0) {
        buffer_.Added(static_cast<std::size_t>(n));
        Advance(StreamEvent::Filled);
    } else if (n == 0) {
        Advance(streamError_ != 0 ? StreamEvent::FilledError : StreamEvent::FilledEnd);
    } else if (!WouldBlock(n)) {
        streamError_ = ErrorFromErrno(static_cast<int>(-n));
        Advance(StreamEvent::FilledError);
    }
}

void Connection::Refresh() {
    if (closed_ || events_ == 0 || window_.isNull()) {
        return;
    }
    const StreamStep step = Settle(stream_, events_);
    stream_ = step.next;
    if (step.posts != 0) {
        Post(step.posts, step.posts == FD_CLOSE ? streamError_ : 0);
    }
}

void Connection::Post(long event, int error) {
    if (closed_ || (events_ & event) == 0 || window_.isNull()) {
        return;
    }
    poster_.Post(weak_from_this(), selection_, window_.data(), msg_, handle_,
                 MakeLong(static_cast<std::uint16_t>(event), static_cast<std::uint16_t>(error)));
}

}  // namespace winsock
