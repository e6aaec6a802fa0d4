#pragma once
// The system's WinSock: WinSock 1.1 over POSIX non-blocking sockets, QSocketNotifier and
// the application's message loop. What it promises is written in WinSock.h.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsock/BlockingHook.h"
#include "platform/winsock/HostLookup.h"
#include "platform/winsock/LookupRecords.h"
#include "platform/winsock/WinSockApi.h"

namespace winsock {

class Connection;
class NotificationPoster;

class SystemWinSock : public Api {
  public:
    // The one instance; it lives for the whole run.
    static SystemWinSock& Instance();

    int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData) override;
    int WSACleanup() override;
    int WSAGetLastError() override { return lastError_; }
    int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) override;
    bool WSAIsBlocking() override { return hook_.Active(); }
    int WSACancelBlockingCall() override;

    servent* getservbyname(const char* name, const char* proto) override;
    hostent* gethostbyname(const char* name) override;
    protoent* getprotobyname(const char* name) override;
    u_long inet_addr(const char* cp) override;
    u_short htons(u_short hostshort) override;

    SOCKET socket(int af, int type, int protocol) override;
    int ioctlsocket(SOCKET s, long cmd, u_long* argp) override;
    int connect(SOCKET s, const sockaddr* name, int namelen) override;
    int send(SOCKET s, const char* buf, int len, int flags) override;
    int recv(SOCKET s, char* buf, int len, int flags) override;
    int shutdown(SOCKET s, int how) override;
    int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) override;
    int closesocket(SOCKET s) override;

    // While on, a name's successful answer is kept and given again without a look-up;
    // off forgets every kept answer (WinSock.h, KeepHostAnswers).
    void KeepHostAnswers(bool keep);

    // Replaces the host-name resolver; an empty one restores the system's. For tests that
    // need a look-up that waits or fails in a given way.
    void SetResolver(HostResolver resolver);
    // The sockets that are open, for tests that look for leaks.
    std::size_t OpenSockets() const { return sockets_.size(); }
    // The descriptor under a handle, or -1: for tests that show that a reused descriptor
    // does not revive a closed socket's notifications.
    int DescriptorOf(SOCKET s) const;

  private:
    SystemWinSock();

    int Fail(int code) {
        lastError_ = code;
        return SOCKET_ERROR;
    }
    // The socket behind a handle, or null with the error set.
    std::shared_ptr<Connection> Find(SOCKET s);
    bool Started();
    // A handle that no open socket has, and not one that was closed a moment ago.
    bool NewHandle(SOCKET& handle);
    NotificationPoster& Poster();
    // Tells the kernel of the shutdowns held back (Connection::Shutdown), but for the one
    // of `except`, whose own next call does: before the thread sleeps, and before any call
    // on another socket.
    void CarryOutShutdowns(SOCKET except = INVALID_SOCKET);

    int lastError_ = 0;
    int startups_ = 0;
    std::map<SOCKET, std::shared_ptr<Connection>> sockets_;
    std::vector<std::weak_ptr<Connection>> heldShutdowns_;
    SOCKET nextHandle_ = 1;
    BlockingHook hook_;
    NotificationPoster* poster_ = nullptr;
    HostResolver resolver_;
    bool keepingHosts_ = false;
    std::map<std::string, posix::HostAnswer> keptHosts_;
    LookupRecords records_;
    posix::DescriptorReserve reserve_;
};

}  // namespace winsock
