#pragma once
// A scripted WinSock: it passes every call on to the system's WinSock and writes each one
// down with its arguments, in order. A test may make a call fail with a WinSock code, let
// each send take only a few bytes, or make the look-ups find what it wants.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/winsock/WinSockApi.h"

class RecordingWinSock : public winsock::Api {
  public:
    RecordingWinSock();

    // The calls made, as "name(arguments)": "socket(2,1,6)", "connect(s,127.0.0.1:80,16)".
    // The newest socket that socket() gave is written "s".
    std::vector<std::string> calls;
    // The calls without the error fetches, for comparing the order of the others.
    std::vector<std::string> CallsBut(const std::string& name) const;

    // Calls, by name, that fail with the given WinSock code.
    std::map<std::string, int> failWith;
    // More than 0: each send takes at most this many bytes.
    int sendLimit = 0;
    // The bytes that the sends took, in order.
    std::string sent;
    // getservbyname finds an entry with this port (network byte order).
    std::optional<winsock::u_short> servicePort;
    // gethostbyname finds an entry with this address (network byte order).
    std::optional<winsock::u_long> hostAddress;
    // WSAIsBlocking answers this instead of asking the system.
    std::optional<bool> blocking;
    // Runs at each call, before it goes on: to look at the caller's state in the middle.
    std::function<void(const std::string& name)> onCall;

    int WSAStartup(winsock::WORD wVersionRequired, winsock::WSADATA* lpWSAData) override;
    int WSACleanup() override;
    int WSAGetLastError() override;
    int WSAAsyncSelect(winsock::SOCKET s, HWND hWnd, UINT wMsg, long lEvent) override;
    bool WSAIsBlocking() override;
    int WSACancelBlockingCall() override;
    winsock::servent* getservbyname(const char* name, const char* proto) override;
    winsock::hostent* gethostbyname(const char* name) override;
    winsock::protoent* getprotobyname(const char* name) override;
    winsock::u_long inet_addr(const char* cp) override;
    winsock::u_short htons(winsock::u_short hostshort) override;
    winsock::SOCKET socket(int af, int type, int protocol) override;
    int ioctlsocket(winsock::SOCKET s, long cmd, winsock::u_long* argp) override;
    int connect(winsock::SOCKET s, const winsock::sockaddr* name, int namelen) override;
    int send(winsock::SOCKET s, const char* buf, int len, int flags) override;
    int recv(winsock::SOCKET s, char* buf, int len, int flags) override;
    int shutdown(winsock::SOCKET s, int how) override;
    int setsockopt(winsock::SOCKET s, int level, int optname, const char* optval,
                   int optlen) override;
    int closesocket(winsock::SOCKET s) override;

  private:
    void Note(const std::string& name, const std::string& arguments);
    // Whether the call fails by script; if so the error is set.
    bool Fails(const std::string& name);
    std::string Name(winsock::SOCKET s) const;

    winsock::Api& real_;
    winsock::SOCKET newest_ = winsock::INVALID_SOCKET;
    bool scripted_ = false;  // the last failure was a scripted one
    int error_ = 0;

    char* noAliases_[1] = {nullptr};
    std::string serviceName_ = "scripted";
    std::string serviceProto_ = "tcp";
    winsock::servent service_{};
    std::string hostName_ = "scripted.host";
    winsock::u_long address_ = 0;
    char* addressList_[2] = {nullptr, nullptr};
    winsock::hostent host_{};
};
