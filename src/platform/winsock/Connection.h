#pragma once
// One socket of the WinSock layer: its descriptor, its connection, what it has read ahead,
// its asynchronous selection and the notifications it owes. Results are counts or 0 on
// success and minus a WinSock code on failure.
#include <QPointer>
#include <cstdint>
#include <memory>

#include "platform/ui/Messages.h"
#include "platform/winsock/ReadBuffer.h"
#include "platform/winsock/StreamState.h"

class TWinControl;

namespace winsock {

class BlockingHook;
class NotificationPoster;

class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(int fd, std::uint16_t handle, BlockingHook& hook, NotificationPoster& poster);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    std::uint16_t Handle() const { return handle_; }
    int Descriptor() const { return fd_; }
    bool NonBlocking() const { return nonBlocking_; }

    int SetNonBlocking(bool on);
    int Select(HWND window, UINT msg, long events);
    int Connect(std::uint32_t addressNet, std::uint16_t portNet);
    long Send(const char* data, long size);
    long Receive(char* out, long size, bool peek);
    // A shutdown of both directions is told to the kernel only when it is known that no
    // abortive close follows at once (whose reset ends the connection anyway): at the
    // socket's next call, at a close that lingers, or by CarryOutShutdown. Its result is
    // the one the kernel would give: 0 on a connection not known to be broken.
    int Shutdown(int how);
    // Tells the kernel of a shutdown held back, if any.
    void CarryOutShutdown();
    bool ShutdownHeldBack() const { return shutdownHeld_; }
    int SetLinger(bool on, int seconds);
    long BytesWaiting();
    void Close();

    // Whether a notification posted under `selection` may still be delivered.
    bool Delivers(std::uint64_t selection) const {
        return !closed_ && selection == selection_ && events_ != 0;
    }

  private:
    enum class Phase { Idle, Connecting, Connected, Failed };
    enum class Waiting { None, Read, Write };

    bool EnsureWatched();
    void OnReady(bool readable, bool writable, bool troubled);
    // `troubled` false: the kernel said the socket is writable with no error to tell.
    void FinishConnect(bool troubled = true);
    int WaitFor(Waiting what);
    void Advance(StreamEvent event);
    bool CanFill() const;
    void Fill();
    void Refresh();
    void Post(long event, int error);

    int fd_;
    std::uint16_t handle_;
    BlockingHook& hook_;
    NotificationPoster& poster_;

    bool closed_ = false;
    bool nonBlocking_ = false;  // WinSock sockets start blocking
    Phase phase_ = Phase::Idle;
    int connectError_ = 0;
    bool sendShut_ = false;
    bool recvShut_ = false;
    bool shutdownHeld_ = false;   // a shutdown of both directions not yet told to the kernel
    bool abortiveClose_ = false;  // the linger is set to reset the connection at its close

    ReadBuffer buffer_;
    Stream stream_ = Stream::Unconnected;
    // The error that ends the stream: the kernel's, or a reset seen when the connect
    // completed, which is told once the data that came before it has been read.
    int streamError_ = 0;

    // The asynchronous selection. Every WSAAsyncSelect and the close start a new one, so
    // that what was posted under the old one is dropped.
    std::uint64_t selection_ = 0;
    QPointer<TWinControl> window_;
    UINT msg_ = 0;
    long events_ = 0;
    bool connectPosted_ = false;

    std::uint64_t watchKey_ = 0;  // in the poster's readiness watch; 0 while not
    Waiting waiting_ = Waiting::None;
};

}  // namespace winsock
