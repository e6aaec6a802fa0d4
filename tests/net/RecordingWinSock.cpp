/*
 * Stands between its caller and the system's WinSock layer and writes each call down as text
 * before answering it. The answer can be a failure listed in failWith, a preset such as
 * servicePort, hostAddress or blocking, or else what real_ returns. A scripted failure leaves its
 * code in error_ and sets scripted_, from which WSAGetLastError answers, so the code must be
 * fetched before another call passes through Fails.
 */
#include "RecordingWinSock.h"

#include <cstdio>
#include <cstring>

namespace {

// A 64-bit value takes 19 bytes at most: "0x", 16 digits and the ending zero.
std::string Hex(unsigned long v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", v);
    return text;
}

std::string Dotted(winsock::u_long networkOrder) {
    unsigned char b[4];
    std::memcpy(b, &networkOrder, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

// Network order puts the high byte first: 8080 lies in memory as 31 and 144, and 31 * 256 + 144
// gives 8080 again.
unsigned PortOf(winsock::u_short networkOrder) {
    unsigned char b[2];
    std::memcpy(b, &networkOrder, 2);
    return b[0] * 256u + b[1];
}

// Building a std::string from a null pointer is undefined, so null is written as a word.
std::string Text(const char* s) {
    return s != nullptr ? s : "null";
}

}  // namespace

RecordingWinSock::RecordingWinSock() : real_(winsock::SystemApi()) {}

std::vector<std::string> RecordingWinSock::CallsBut(const std::string& name) const {
    std::vector<std::string> out;
    for (const std::string& c : calls) {
        // rfind from position 0 tests only the start of the line, and the parenthesis makes the
        // name match whole: "recv" drops "recv(s,512,0)", while "rec" drops nothing.
        if (c.rfind(name + "(", 0) != 0) {
            out.push_back(c);
        }
    }
    return out;
}

// The line is stored before onCall runs, so the callback finds the current call last in calls. The
// wrappers come here before they look at failWith or a preset, so a change the callback makes
// there already holds for this call.
void RecordingWinSock::Note(const std::string& name, const std::string& arguments) {
    calls.push_back(name + "(" + arguments + ")");
    if (onCall) {
        onCall(name);
    }
}

// Decides whether a call fails by script and which source WSAGetLastError then uses. A call
// without an entry clears scripted_, even if it goes on to fail for real, so that the real error
// is reported and not an older scripted one. inet_addr, htons and WSAIsBlocking do not come here
// and leave that state alone.
bool RecordingWinSock::Fails(const std::string& name) {
    const auto it = failWith.find(name);
    if (it == failWith.end()) {
        scripted_ = false;
        return false;
    }
    scripted_ = true;
    error_ = it->second;
    return true;
}

// Writes the socket created last as "s", so that recorded lines do not depend on its number;
// earlier sockets appear by number. Closing does not reset newest_, so a closed socket keeps the
// name until another is created.
std::string RecordingWinSock::Name(winsock::SOCKET s) const {
    if (s == newest_ && s != winsock::INVALID_SOCKET) {
        return "s";
    }
    if (s == winsock::INVALID_SOCKET) {
        return "INVALID";
    }
    return std::to_string(s);
}

int RecordingWinSock::WSAStartup(winsock::WORD wVersionRequired, winsock::WSADATA* lpWSAData) {
    Note("WSAStartup", Hex(wVersionRequired));
    if (Fails("WSAStartup")) {
        // WSAStartup gives its error code as the return value, unlike the calls that return
        // SOCKET_ERROR and leave the code to WSAGetLastError.
        return error_;
    }
    return real_.WSAStartup(wVersionRequired, lpWSAData);
}

int RecordingWinSock::WSACleanup() {
    Note("WSACleanup", "");
    if (Fails("WSACleanup")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.WSACleanup();
}

int RecordingWinSock::WSAGetLastError() {
    Note("WSAGetLastError", "");
    // Asking does not clear the flag, so a second query gives the same scripted code.
    return scripted_ ? error_ : real_.WSAGetLastError();
}

int RecordingWinSock::WSAAsyncSelect(winsock::SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    Note("WSAAsyncSelect", Name(s) + "," + (hWnd != nullptr ? "w" : "null") + "," +
                               std::to_string(wMsg) + "," +
                               Hex(static_cast<unsigned long>(lEvent)));
    if (Fails("WSAAsyncSelect")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.WSAAsyncSelect(s, hWnd, wMsg, lEvent);
}

bool RecordingWinSock::WSAIsBlocking() {
    Note("WSAIsBlocking", "");
    // A preset of false counts as an answer too; real_ is asked only when the optional is empty.
    return blocking.has_value() ? *blocking : real_.WSAIsBlocking();
}

int RecordingWinSock::WSACancelBlockingCall() {
    Note("WSACancelBlockingCall", "");
    if (Fails("WSACancelBlockingCall")) {
        return winsock::SOCKET_ERROR;
    }
    // With a preset the blocking state is made up, so the cancel reports success without reaching
    // real_ and leaves the preset as it is.
    return blocking.has_value() ? 0 : real_.WSACancelBlockingCall();
}

winsock::servent* RecordingWinSock::getservbyname(const char* name, const char* proto) {
    Note("getservbyname", Text(name) + "," + Text(proto));
    if (Fails("getservbyname")) {
        return nullptr;
    }
    if (servicePort) {
        // The record and its strings are members because the caller receives a pointer that must
        // outlive this call; the next scripted lookup overwrites it. The port's bytes are not
        // swapped here, so servicePort must already be in the order the caller expects.
        service_ = winsock::servent{serviceName_.data(), noAliases_,
                                    static_cast<short>(*servicePort), serviceProto_.data()};
        return &service_;
    }
    return real_.getservbyname(name, proto);
}

winsock::hostent* RecordingWinSock::gethostbyname(const char* name) {
    Note("gethostbyname", Text(name));
    if (Fails("gethostbyname")) {
        return nullptr;
    }
    if (hostAddress) {
        // The record holds only a pointer to the address, so the address needs a member to live
        // in. 2 is AF_INET and 4 the address length in bytes. Only the first slot is filled; the
        // one after it has to stay null to end the list.
        address_ = *hostAddress;
        addressList_[0] = reinterpret_cast<char*>(&address_);
        host_ = winsock::hostent{hostName_.data(), noAliases_, 2, 4, addressList_};
        return &host_;
    }
    return real_.gethostbyname(name);
}

winsock::protoent* RecordingWinSock::getprotobyname(const char* name) {
    Note("getprotobyname", Text(name));
    if (Fails("getprotobyname")) {
        return nullptr;
    }
    return real_.getprotobyname(name);
}

winsock::u_long RecordingWinSock::inet_addr(const char* cp) {
    Note("inet_addr", Text(cp));
    return real_.inet_addr(cp);
}

winsock::u_short RecordingWinSock::htons(winsock::u_short hostshort) {
    Note("htons", std::to_string(hostshort));
    return real_.htons(hostshort);
}

winsock::SOCKET RecordingWinSock::socket(int af, int type, int protocol) {
    Note("socket",
         std::to_string(af) + "," + std::to_string(type) + "," + std::to_string(protocol));
    if (Fails("socket")) {
        return winsock::INVALID_SOCKET;
    }
    const winsock::SOCKET s = real_.socket(af, type, protocol);
    // A failed creation leaves the name "s" with the previous socket.
    if (s != winsock::INVALID_SOCKET) {
        newest_ = s;
    }
    return s;
}

int RecordingWinSock::ioctlsocket(winsock::SOCKET s, long cmd, winsock::u_long* argp) {
    const std::string command = cmd == winsock::FIONBIO    ? "FIONBIO"
                                : cmd == winsock::FIONREAD ? "FIONREAD"
                                                           : Hex(static_cast<unsigned long>(cmd));
    // The value behind argp is read before the call, so a FIONREAD line shows what the caller
    // passed in, not the count it gets back.
    Note("ioctlsocket",
         Name(s) + "," + command + "," + (argp != nullptr ? std::to_string(*argp) : "null"));
    if (Fails("ioctlsocket")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.ioctlsocket(s, cmd, argp);
}

int RecordingWinSock::connect(winsock::SOCKET s, const winsock::sockaddr* name, int namelen) {
    winsock::sockaddr_in to{};
    if (name != nullptr) {
        std::memcpy(&to, name, sizeof to);
    }
    Note("connect", Name(s) + "," + Dotted(to.sin_addr.s_addr) + ":" +
                        std::to_string(PortOf(to.sin_port)) + "," + std::to_string(namelen));
    if (Fails("connect")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.connect(s, name, namelen);
}

int RecordingWinSock::send(winsock::SOCKET s, const char* buf, int len, int flags) {
    Note("send", Name(s) + "," + std::to_string(len) + "," + std::to_string(flags));
    if (Fails("send")) {
        return winsock::SOCKET_ERROR;
    }
    // Forces partial sends: with a limit of 10 and a len of 25, ten bytes go out and the caller
    // must send the other 15, while the recorded line keeps the 25. A limit of zero or less means
    // none.
    const int take = sendLimit > 0 && len > sendLimit ? sendLimit : len;
    const int n = real_.send(s, buf, take, flags);
    if (n > 0) {
        // Appends the n bytes the real call accepted, not all that were offered, so bytes offered
        // again later are not doubled.
        sent.append(buf, static_cast<std::size_t>(n));
    }
    return n;
}

int RecordingWinSock::recv(winsock::SOCKET s, char* buf, int len, int flags) {
    Note("recv", Name(s) + "," + std::to_string(len) + "," + std::to_string(flags));
    if (Fails("recv")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.recv(s, buf, len, flags);
}

int RecordingWinSock::shutdown(winsock::SOCKET s, int how) {
    Note("shutdown", Name(s) + "," + std::to_string(how));
    if (Fails("shutdown")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.shutdown(s, how);
}

int RecordingWinSock::setsockopt(winsock::SOCKET s, int level, int optname, const char* optval,
                                 int optlen) {
    std::string value = "null";
    // Only a linger value is spelled out, such as {1,0}; any other option is recorded as "null"
    // even when it has a value.
    if (optval != nullptr && optname == winsock::SO_LINGER && optlen >= 4) {
        winsock::linger l;
        std::memcpy(&l, optval, sizeof l);
        // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "{" + std::string
        // when it inlines the insertion at the front in an optimised build.
        value = "{";
        value += std::to_string(l.l_onoff);
        value += ',';
        value += std::to_string(l.l_linger);
        value += '}';
    }
    Note("setsockopt", Name(s) + "," + Hex(static_cast<unsigned long>(level)) + "," +
                           Hex(static_cast<unsigned long>(optname)) + "," + value + "," +
                           std::to_string(optlen));
    if (Fails("setsockopt")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.setsockopt(s, level, optname, optval, optlen);
}

int RecordingWinSock::closesocket(winsock::SOCKET s) {
    Note("closesocket", Name(s));
    // A scripted failure does not reach real_, so the socket stays open.
    if (Fails("closesocket")) {
        return winsock::SOCKET_ERROR;
    }
    return real_.closesocket(s);
}
