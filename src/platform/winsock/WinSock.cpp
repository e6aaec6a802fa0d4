#include "platform/winsock/WinSock.h"

#include "platform/winsock/SystemWinSock.h"

namespace winsock {

int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData) {
    return CurrentApi().WSAStartup(wVersionRequired, lpWSAData);
}
int WSACleanup() {
    return CurrentApi().WSACleanup();
}
// Asks the Api installed now, so read the error before a swap, or a different Api answers for the
// failed call.
int WSAGetLastError() {
    return CurrentApi().WSAGetLastError();
}
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    return CurrentApi().WSAAsyncSelect(s, hWnd, wMsg, lEvent);
}
bool WSAIsBlocking() {
    return CurrentApi().WSAIsBlocking();
}
int WSACancelBlockingCall() {
    return CurrentApi().WSACancelBlockingCall();
}

servent* getservbyname(const char* name, const char* proto) {
    return CurrentApi().getservbyname(name, proto);
}
hostent* gethostbyname(const char* name) {
    return CurrentApi().gethostbyname(name);
}
protoent* getprotobyname(const char* name) {
    return CurrentApi().getprotobyname(name);
}
u_long inet_addr(const char* cp) {
    return CurrentApi().inet_addr(cp);
}
u_short htons(u_short hostshort) {
    return CurrentApi().htons(hostshort);
}

// The handle comes from the Api installed at this moment; later calls on it, closesocket included,
// must reach that same Api.
SOCKET socket(int af, int type, int protocol) {
    return CurrentApi().socket(af, type, protocol);
}
int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    return CurrentApi().ioctlsocket(s, cmd, argp);
}
int connect(SOCKET s, const sockaddr* name, int namelen) {
    return CurrentApi().connect(s, name, namelen);
}
int send(SOCKET s, const char* buf, int len, int flags) {
    return CurrentApi().send(s, buf, len, flags);
}
int recv(SOCKET s, char* buf, int len, int flags) {
    return CurrentApi().recv(s, buf, len, flags);
}
int shutdown(SOCKET s, int how) {
    return CurrentApi().shutdown(s, how);
}
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    return CurrentApi().setsockopt(s, level, optname, optval, optlen);
}
int closesocket(SOCKET s) {
    return CurrentApi().closesocket(s);
}

void KeepHostAnswers(bool keep) {
    SystemWinSock::Instance().KeepHostAnswers(keep);
}

}  // namespace winsock
