#pragma once
// The seam under the WinSock calls: every call of WinSock.h goes to the Api that is
// installed, the system's unless a test put a scripted one in its place (to see which
// calls are made and in which order, to make one fail, or to take a send in parts).
#include "platform/winsock/WinSockTypes.h"

namespace winsock {

class Api {
  public:
    virtual ~Api() = default;

    virtual int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData) = 0;
    virtual int WSACleanup() = 0;
    virtual int WSAGetLastError() = 0;
    virtual int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) = 0;
    virtual bool WSAIsBlocking() = 0;
    virtual int WSACancelBlockingCall() = 0;

    virtual servent* getservbyname(const char* name, const char* proto) = 0;
    virtual hostent* gethostbyname(const char* name) = 0;
    virtual protoent* getprotobyname(const char* name) = 0;
    virtual u_long inet_addr(const char* cp) = 0;
    virtual u_short htons(u_short hostshort) = 0;

    virtual SOCKET socket(int af, int type, int protocol) = 0;
    virtual int ioctlsocket(SOCKET s, long cmd, u_long* argp) = 0;
    virtual int connect(SOCKET s, const sockaddr* name, int namelen) = 0;
    virtual int send(SOCKET s, const char* buf, int len, int flags) = 0;
    virtual int recv(SOCKET s, char* buf, int len, int flags) = 0;
    virtual int shutdown(SOCKET s, int how) = 0;
    virtual int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) = 0;
    virtual int closesocket(SOCKET s) = 0;
};

// The system's WinSock, over POSIX sockets. It lives for the whole run.
Api& SystemApi();

// The Api that the calls of WinSock.h go to.
Api& CurrentApi();

// Installs `api` (nullptr: the system's again) and returns the one it replaces, or
// nullptr when that was the system's.
Api* InstallApi(Api* api);

// Installs an Api for the life of a scope.
class ScopedApi {
  public:
    explicit ScopedApi(Api& api) : previous_(InstallApi(&api)) {}
    ~ScopedApi() { InstallApi(previous_); }
    ScopedApi(const ScopedApi&) = delete;
    ScopedApi& operator=(const ScopedApi&) = delete;

  private:
    Api* previous_;
};

}  // namespace winsock
