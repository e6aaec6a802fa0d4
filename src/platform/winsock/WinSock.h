#pragma once
// The WinSock 1.1 calls that the socket component makes. Each goes to the installed Api
// (WinSockApi.h): the system's, over POSIX non-blocking sockets, unless a test put its
// own in place.
//
// What the system's WinSock promises beyond the plain calls:
// - WSAAsyncSelect posts `wMsg` to the window, WParam the socket, LParam's low half the
//   event and its high half the error. FD_CONNECT comes once when the connection attempt
//   ends, with its error. FD_READ comes once, and again only after a recv that leaves data
//   waiting. FD_CLOSE comes once, after every byte that arrived has been read; a reset
//   first shows itself as a failing recv, then comes as FD_CLOSE with its error.
// - WSAAsyncSelect(s, w, 0, 0) and closesocket drop every notification for the socket that
//   is still on its way, and a new socket does not get a handle that was just closed.
// - A call that has to wait (connect, send, recv on a blocking socket; gethostbyname in
//   every mode) handles window messages while it waits; WSAIsBlocking tells whether one
//   waits, and WSACancelBlockingCall ends it with WSAEINTR. Only one call waits at a time:
//   another that would wait meanwhile fails with WSAEINPROGRESS.
// - A failed asynchronous connect leaves its error on the socket: send and recv give it.
#include "platform/winsock/WinSockApi.h"
#include "platform/winsock/WinSockTypes.h"

namespace winsock {

int WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData);
int WSACleanup();
int WSAGetLastError();
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);
bool WSAIsBlocking();
int WSACancelBlockingCall();

servent* getservbyname(const char* name, const char* proto);
hostent* gethostbyname(const char* name);
protoent* getprotobyname(const char* name);
u_long inet_addr(const char* cp);
u_short htons(u_short hostshort);

SOCKET socket(int af, int type, int protocol);
int ioctlsocket(SOCKET s, long cmd, u_long* argp);
int connect(SOCKET s, const sockaddr* name, int namelen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int shutdown(SOCKET s, int how);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int closesocket(SOCKET s);

// Beyond WinSock: while answers are kept (a scan of the list keeps them), a host name that
// was found is answered from that answer again, without asking the name system; a name
// that was not found is asked for again each time. KeepHostAnswers(false) forgets them all.
// Only the system's WinSock keeps answers; one that a test put in place is asked each time.
void KeepHostAnswers(bool keep);

}  // namespace winsock
