#include "platform/winsock/Connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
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

bool Connection::EnsureNotifiers() {
    if (readable_) {
        return true;
    }
    if (closed_ || QCoreApplication::instance() == nullptr) {
        return false;
    }
    readable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    readable_->setEnabled(false);
    QObject::connect(readable_.get(), &QSocketNotifier::activated, [this]() { OnReadable(); });
    writable_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
    writable_->setEnabled(false);
    QObject::connect(writable_.get(), &QSocketNotifier::activated, [this]() { OnWritable(); });
    return true;
}

int Connection::SetNonBlocking(bool on) {
    if (!on && events_ != 0) {
        return -WSAEINVAL;  // a selected socket stays non-blocking
    }
    nonBlocking_ = on;
    if (on && phase_ == Phase::Connecting && EnsureNotifiers()) {
        writable_->setEnabled(true);
    }
    return 0;
}

int Connection::Select(HWND window, UINT msg, long events) {
    if (events != 0 && window == nullptr) {
        return -WSAEINVAL;
    }
    ++selection_;
    events_ = events;
    window_ = events != 0 ? window : nullptr;
    msg_ = msg;
    readPosted_ = false;
    closePosted_ = false;
    if (events != 0) {
        nonBlocking_ = true;
        EnsureNotifiers();
        if (phase_ == Phase::Connecting && writable_) {
            writable_->setEnabled(true);
        }
        // Data that is already waiting is announced at once.
        if (buffer_.Empty() && CanFill()) {
            Fill();
        }
    }
    Refresh();
    return 0;
}

int Connection::Connect(std::uint32_t addressNet, std::uint16_t portNet) {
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
    const int rc = posix::Connect(fd_, addressNet, portNet);
    if (rc == 0) {
        phase_ = Phase::Connected;
        Post(FD_CONNECT, 0);
        connectPosted_ = true;
        Refresh();
        return 0;
    }
    if (rc == -EINPROGRESS || WouldBlock(rc)) {
        phase_ = Phase::Connecting;
        if (nonBlocking_) {
            if (EnsureNotifiers()) {
                writable_->setEnabled(true);
            }
            return -WSAEWOULDBLOCK;
        }
        const int waited = WaitFor(Waiting::Write);
        if (waited != 0) {
            return -waited;
        }
        FinishConnect();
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

void Connection::FinishConnect() {
    if (writable_) {
        writable_->setEnabled(false);
    }
    const int e = posix::TakeError(fd_);
    if (e == 0) {
        phase_ = Phase::Connected;
    } else if (e == ECONNRESET) {
        // The connection was made and then reset before its completion was looked at: it
        // connected, and the reset ends the stream after whatever came before it.
        phase_ = Phase::Connected;
        resetPending_ = WSAECONNRESET;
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
    // Any recv lets FD_READ come again, as in WinSock.
    readPosted_ = false;
    while (true) {
        if (buffer_.Empty() && CanFill()) {
            Fill();
        }
        if (!buffer_.Empty()) {
            const auto n =
                static_cast<long>(buffer_.Take(out, static_cast<std::size_t>(size), peek));
            // Read the next block while the caller digests this chunk, so that the next
            // FD_READ can go out at once.
            if (buffer_.Empty() && CanFill()) {
                Fill();
            }
            Refresh();
            return n;
        }
        if (readError_ != 0) {
            readErrorSeen_ = true;
            Refresh();
            return -readError_;
        }
        if (eof_) {
            Refresh();
            return 0;
        }
        if (nonBlocking_) {
            Refresh();
            return -WSAEWOULDBLOCK;
        }
        const int waited = WaitFor(Waiting::Read);
        if (waited != 0) {
            return -waited;
        }
    }
}

int Connection::Shutdown(int how) {
    if (how < SD_RECEIVE || how > SD_BOTH) {
        return -WSAEINVAL;
    }
    if (phase_ != Phase::Connected) {
        return -WSAENOTCONN;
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

int Connection::SetLinger(bool on, int seconds) {
    const int rc = posix::SetLinger(fd_, on, seconds);
    return rc == 0 ? 0 : -ErrorFromErrno(-rc);
}

long Connection::BytesWaiting() const {
    const long kernel = posix::BytesWaiting(fd_);
    return static_cast<long>(buffer_.Size()) + (kernel > 0 ? kernel : 0);
}

void Connection::Close() {
    if (closed_) {
        return;
    }
    closed_ = true;
    ++selection_;
    events_ = 0;
    window_ = nullptr;
    hook_.CancelFor(this);
    // Qt must stop watching the descriptor before it is closed and perhaps reused.
    readable_.reset();
    writable_.reset();
    posix::Close(fd_);
    fd_ = -1;
    buffer_.Release();
}

void Connection::OnReadable() {
    if (waiting_ == Waiting::Read) {
        ready_ = true;
        readable_->setEnabled(false);
        return;
    }
    if (buffer_.Empty() && CanFill()) {
        Fill();
    }
    Refresh();
}

void Connection::OnWritable() {
    if (waiting_ == Waiting::Write) {
        ready_ = true;
        writable_->setEnabled(false);
        return;
    }
    if (phase_ == Phase::Connecting) {
        FinishConnect();
    } else {
        writable_->setEnabled(false);
    }
}

int Connection::WaitFor(Waiting what) {
    const bool write = what == Waiting::Write;
    if (!BlockingHook::CanDispatch() || !EnsureNotifiers()) {
        posix::WaitReady(fd_, write);
        return 0;
    }
    QSocketNotifier* notifier = write ? writable_.get() : readable_.get();
    waiting_ = what;
    ready_ = false;
    notifier->setEnabled(true);
    const int rc = hook_.Wait([this]() { return ready_ || closed_; }, this);
    waiting_ = Waiting::None;
    if (closed_) {
        return WSAEINTR;
    }
    notifier->setEnabled(false);
    Refresh();
    return rc;
}

bool Connection::CanFill() const {
    return phase_ == Phase::Connected && !eof_ && readError_ == 0 && !recvShut_ && !closed_;
}

void Connection::Fill() {
    const long n = posix::Read(fd_, buffer_.Space(), buffer_.SpaceSize());
    if (n > 0) {
        buffer_.Added(static_cast<std::size_t>(n));
    } else if (n == 0) {
        if (resetPending_ != 0) {
            readError_ = resetPending_;
        } else {
            eof_ = true;
        }
    } else if (!WouldBlock(n)) {
        readError_ = ErrorFromErrno(static_cast<int>(-n));
    }
}

void Connection::Refresh() {
    if (closed_) {
        return;
    }
    // Watch the kernel only while nothing read ahead is left: poll marks a descriptor at
    // its end as readable for ever, and there is nothing to fetch while the block lasts.
    if (readable_ && waiting_ != Waiting::Read) {
        readable_->setEnabled((events_ & (FD_READ | FD_CLOSE)) != 0 && buffer_.Empty() &&
                              CanFill());
    }
    if (events_ == 0 || window_.isNull()) {
        return;
    }
    const bool errorWaiting = readError_ != 0 && !readErrorSeen_;
    if ((events_ & FD_READ) != 0 && !readPosted_ && (!buffer_.Empty() || errorWaiting)) {
        Post(FD_READ, 0);
        readPosted_ = true;
        return;
    }
    // The close comes only after every byte has been read, and after the recv that told
    // of a reset.
    const bool ended = eof_ || (readError_ != 0 && (readErrorSeen_ || (events_ & FD_READ) == 0));
    if ((events_ & FD_CLOSE) != 0 && !closePosted_ && phase_ == Phase::Connected &&
        buffer_.Empty() && ended) {
        Post(FD_CLOSE, eof_ ? 0 : readError_);
        closePosted_ = true;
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
