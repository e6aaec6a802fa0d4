#pragma once
// The few POSIX socket calls that the WinSock layer stands on, behind plain names, so that
// the layer's own sources never include the POSIX socket headers (whose macros would
// clash with WinSock's names). Descriptors are always non-blocking; waiting is the
// layer's business. Calls that can fail return -errno.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace winsock::posix {

// Descriptors kept free below the soft open-files limit for the toolkit beneath the window
// (its X shared memory, its event wake-ups): a window that cannot get them freezes or
// aborts, which is worse than a socket refused.
inline constexpr int kDescriptorReserve = 16;

// Descriptors held from start-up for the toolkit, against a limit that is lowered while
// the program runs to a little above what it holds: a socket refused for want of
// descriptors gives them back, so that its box can still paint, and they are taken again
// once descriptors are free again, so that the next shortage finds them too. Taken only
// while they stay clear of the reserve below the limit.
class DescriptorReserve {
  public:
    DescriptorReserve() = default;
    ~DescriptorReserve() { Release(); }
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

    void Fill();
    // Descriptors are short: what is held goes to the toolkit now.
    void GiveBack();
    // After a shortage, takes the reserve again if it fits whole with one descriptor more
    // for a socket, all clear of the reserve below the limit, so that taking it does not
    // itself refuse the next socket; otherwise holds nothing yet. Costs nothing while
    // the reserve is held.
    void TakeBack();
    std::size_t Held() const { return held_.size(); }

  private:
    void Release();
    std::vector<int> held_;
    bool givenBack_ = false;
};

// A non-blocking, close-on-exec IPv4 TCP socket, or -errno. -EMFILE also when the socket
// would take one of the last kDescriptorReserve descriptors below the soft open-files
// limit.
int OpenTcp();
// Starts a connection to an address and port in network byte order: 0, or -errno
// (-EINPROGRESS while it is under way, also when a signal broke into the call: the
// attempt goes on, and its outcome comes as for any non-blocking connect).
int Connect(int fd, std::uint32_t addressNet, std::uint16_t portNet);
// The outcome of a finished connection attempt: 0 or the errno value.
int TakeError(int fd);
// Bytes read (0 at the peer's orderly close), or -errno.
long Read(int fd, char* buffer, std::size_t size);
// Bytes written, or -errno; a reset peer gives -EPIPE, never a signal.
long Write(int fd, const char* data, std::size_t size);
// `how`: 0 receiving, 1 sending, 2 both. 0 or -errno.
int Shutdown(int fd, int how);
int SetLinger(int fd, bool on, int seconds);
// Bytes that the kernel holds for reading, or -errno.
long BytesWaiting(int fd);
void Close(int fd);
// Sleeps until the descriptor is ready; used only where no message loop exists.
void WaitReady(int fd, bool forWrite);

struct HostAnswer {
    int error = 0;  // a WinSock code: WSAHOST_NOT_FOUND, WSATRY_AGAIN, ...
    std::string name;
    std::vector<std::uint32_t> addresses;  // network byte order
};
// The IPv4 addresses of a host name. It may wait on the network: call it off the GUI
// thread.
HostAnswer ResolveHost(const std::string& name);

struct ServiceAnswer {
    bool found = false;
    std::string name;
    std::string protocol;
    std::uint16_t portNet = 0;
};
ServiceAnswer FindService(const std::string& name, const char* protocol);

struct ProtocolAnswer {
    bool found = false;
    std::string name;
    int number = 0;
};
ProtocolAnswer FindProtocol(const std::string& name);

}  // namespace winsock::posix
