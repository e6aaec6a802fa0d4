#include "platform/winsock/SystemWinSock.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/winsock/Connection.h"
#include "platform/winsock/ErrnoMap.h"
#include "platform/winsock/InetAddr.h"
#include "platform/winsock/NotificationPoster.h"

namespace winsock {

namespace {

// WinSock's own PROTOCOL file, for a system that lacks one.
struct KnownProtocol {
    const char* name;
    int number;
};
// Consulted only after posix::FindProtocol() has found nothing, and matched by exact,
// case-sensitive name.
constexpr KnownProtocol kKnownProtocols[] = {{"ip", 0}, {"icmp", 1}, {"tcp", 6}, {"udp", 17}};

}  // namespace

SystemWinSock& SystemWinSock::Instance() {
    // Never destroyed: its sockets may outlive the application object, and the system
    // closes their descriptors at exit.
    static SystemWinSock* instance = new SystemWinSock();
    return *instance;
}

SystemWinSock::SystemWinSock() : resolver_(posix::ResolveHost) {}

void SystemWinSock::SetResolver(HostResolver resolver) {
    resolver_ = resolver ? std::move(resolver) : HostResolver(posix::ResolveHost);
    keptHosts_.clear();
}

void SystemWinSock::KeepHostAnswers(bool keep) {
    keepingHosts_ = keep;
    if (!keep) {
        keptHosts_.clear();
    }
}

// Looks in the map directly, not through Find(), so that it neither needs a start-up nor disturbs
// lastError_.
int SystemWinSock::DescriptorOf(SOCKET s) const {
    const auto it = sockets_.find(s);
    return it != sockets_.end() ? it->second->Descriptor() : -1;
}

NotificationPoster& SystemWinSock::Poster() {
    if (poster_ == nullptr) {
        poster_ = new NotificationPoster();
        poster_->beforeSleep = [this]() { CarryOutShutdowns(); };
    }
    return *poster_;
}

void SystemWinSock::CarryOutShutdowns(SOCKET except) {
    if (heldShutdowns_.empty()) {
        return;
    }
    std::vector<std::weak_ptr<Connection>> kept;
    for (const std::weak_ptr<Connection>& held : std::exchange(heldShutdowns_, {})) {
        if (const std::shared_ptr<Connection> c = held.lock()) {
            if (c->Handle() == except) {
                kept.push_back(c);
            } else {
                c->CarryOutShutdown();
            }
        }
    }
    heldShutdowns_ = std::move(kept);
}

bool SystemWinSock::Started() {
    if (startups_ > 0) {
        return true;
    }
    lastError_ = WSANOTINITIALISED;
    return false;
}

std::shared_ptr<Connection> SystemWinSock::Find(SOCKET s) {
    CarryOutShutdowns(s);
    if (!Started()) {
        return nullptr;
    }
    const auto it = sockets_.find(s);
    if (it == sockets_.end()) {
        lastError_ = WSAENOTSOCK;
        return nullptr;
    }
    return it->second;
}

bool SystemWinSock::NewHandle(SOCKET& handle) {
    // Handles go round 1 .. 0xFFFE, so a closed one comes back only after all the others.
    for (unsigned tries = 0; tries < 0xFFFEu; ++tries) {
        const SOCKET candidate = nextHandle_;
        // Steps 1 to 2 and so on up to 0xFFFE, where the remainder is 0 and the next handle is 1;
        // neither 0 nor 0xFFFF is ever given out.
        nextHandle_ = static_cast<SOCKET>(nextHandle_ % 0xFFFEu + 1u);
        if (sockets_.count(candidate) == 0) {
            handle = candidate;
            return true;
        }
    }
    // Reached only when every one of the 0xFFFE handles is open.
    return false;
}

// Returns the error code itself on failure, not SOCKET_ERROR. A failed call is not counted in
// startups_, so it must not be matched by a WSACleanup.
int SystemWinSock::WSAStartup(WORD wVersionRequired, WSADATA* lpWSAData) {
    if (lpWSAData == nullptr) {
        lastError_ = WSAEFAULT;
        return WSAEFAULT;
    }
    std::memset(lpWSAData, 0, sizeof *lpWSAData);
    lpWSAData->wVersion = 0x0101;
    lpWSAData->wHighVersion = 0x0101;
    std::strncpy(lpWSAData->szDescription, "Tarvolin WinSock 1.1 over POSIX sockets",
                 WSADESCRIPTION_LEN);
    std::strncpy(lpWSAData->szSystemStatus, "Running", WSASYS_STATUS_LEN);
    lpWSAData->iMaxSockets = 0xFFFE;
    lpWSAData->iMaxUdpDg = 0;
    // The low byte is the major version: 0x0101 and 0x0002 pass and are both offered 1.1, while
    // 0x0100 has major version 0 and is refused. The structure is filled in before this test, so a
    // refused caller can still read which version is supported.
    if ((wVersionRequired & 0xFF) < 1) {
        lastError_ = WSAVERNOTSUPPORTED;
        return WSAVERNOTSUPPORTED;
    }
    // Held for the rest of the process: filled while descriptors are plenty, given back
    // when they run short and taken again once they are free (closesocket).
    reserve_.Fill();
    // Only the first start-up opens the readiness set; later ones just raise the count, and each
    // needs its own WSACleanup.
    if (startups_++ == 0) {
        Poster().Watch().Open();
    }
    return 0;
}

int SystemWinSock::WSACleanup() {
    if (!Started()) {
        return SOCKET_ERROR;
    }
    if (--startups_ == 0) {
        // The task's last clean-up closes what it left open.
        for (auto& [handle, connection] : sockets_) {
            // Closed explicitly, because clearing the map only drops its own pointers and another
            // holder could keep a connection, and its descriptor, alive.
            connection->Close();
        }
        sockets_.clear();
        Poster().Watch().Shut();
    }
    return 0;
}

int SystemWinSock::WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    if (lEvent != 0) {
        Poster();
    }
    const int rc = c->Select(hWnd, wMsg, lEvent);
    // Connection calls report failure as a negated WinSock code: a result of -10035 stores 10035
    // in lastError_ and returns SOCKET_ERROR. The other calls below follow the same pattern.
    return rc < 0 ? Fail(-rc) : 0;
}

int SystemWinSock::WSACancelBlockingCall() {
    const int rc = hook_.Cancel();
    // The hook's code is already positive, so it is not negated here.
    return rc != 0 ? Fail(rc) : 0;
}

servent* SystemWinSock::getservbyname(const char* name, const char* proto) {
    if (!Started()) {
        return nullptr;
    }
    if (name == nullptr) {
        lastError_ = WSAEFAULT;
        return nullptr;
    }
    const posix::ServiceAnswer answer = posix::FindService(name, proto);
    if (!answer.found) {
        lastError_ = WSANO_DATA;
        return nullptr;
    }
    // The answer is a local that ends with this call, so the caller is given the record that
    // records_ hands back.
    return records_.SetService(answer);
}

hostent* SystemWinSock::gethostbyname(const char* name) {
    if (!Started()) {
        return nullptr;
    }
    if (name == nullptr) {
        lastError_ = WSAEFAULT;
        return nullptr;
    }
    if (keepingHosts_) {
        if (const auto kept = keptHosts_.find(name); kept != keptHosts_.end()) {
            return records_.SetHost(kept->second);
        }
    }
    CarryOutShutdowns();
    posix::HostAnswer answer;
    const int waited = ResolveWhileWaiting(name, resolver_, hook_, answer);
    if (waited != 0) {
        lastError_ = waited;
        return nullptr;
    }
    if (answer.error != 0 || answer.addresses.empty()) {
        lastError_ = answer.error != 0 ? answer.error : WSANO_DATA;
        return nullptr;
    }
    // Only what was found is kept: a name not found may be there the next time it is asked.
    if (keepingHosts_) {
        keptHosts_[name] = answer;
    }
    return records_.SetHost(answer);
}

protoent* SystemWinSock::getprotobyname(const char* name) {
    if (!Started()) {
        return nullptr;
    }
    if (name == nullptr) {
        lastError_ = WSAEFAULT;
        return nullptr;
    }
    const posix::ProtocolAnswer answer = posix::FindProtocol(name);
    if (answer.found) {
        return records_.SetProtocol(answer.name, answer.number);
    }
    for (const KnownProtocol& p : kKnownProtocols) {
        if (std::strcmp(p.name, name) == 0) {
            return records_.SetProtocol(p.name, p.number);
        }
    }
    lastError_ = WSANO_DATA;
    return nullptr;
}

// Pure conversion, like htons below: it needs no start-up and leaves lastError_ alone.
u_long SystemWinSock::inet_addr(const char* cp) {
    return ParseDottedAddress(cp);
}

u_short SystemWinSock::htons(u_short hostshort) {
    return HostToNetwork16(hostshort);
}

SOCKET SystemWinSock::socket(int af, int type, int protocol) {
    if (!Started()) {
        return INVALID_SOCKET;
    }
    if (af != AF_INET) {
        Fail(WSAEAFNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM) {
        Fail(WSAESOCKTNOSUPPORT);
        return INVALID_SOCKET;
    }
    if (protocol != IPPROTO_IP && protocol != IPPROTO_TCP) {
        Fail(WSAEPROTONOSUPPORT);
        return INVALID_SOCKET;
    }
    CarryOutShutdowns();
    SOCKET handle = INVALID_SOCKET;
    if (!NewHandle(handle)) {
        Fail(WSAEMFILE);
        return INVALID_SOCKET;
    }
    const int fd = posix::OpenTcp();
    if (fd < 0) {
        if (fd == -EMFILE) {
            // Short of descriptors: what was held back goes to the toolkit now, for the
            // box that reports this.
            reserve_.GiveBack();
        }
        Fail(ErrorFromErrno(-fd));
        return INVALID_SOCKET;
    }
    sockets_[handle] = std::make_shared<Connection>(fd, handle, hook_, Poster());
    return handle;
}

int SystemWinSock::ioctlsocket(SOCKET s, long cmd, u_long* argp) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    // Both commands below go through argp, one reading it and one writing it, so a null pointer is
    // refused before the command is looked at.
    if (argp == nullptr) {
        return Fail(WSAEFAULT);
    }
    if (cmd == FIONBIO) {
        const int rc = c->SetNonBlocking(*argp != 0);
        return rc < 0 ? Fail(-rc) : 0;
    }
    if (cmd == FIONREAD) {
        *argp = static_cast<u_long>(c->BytesWaiting());
        return 0;
    }
    return Fail(WSAEINVAL);
}

int SystemWinSock::connect(SOCKET s, const sockaddr* name, int namelen) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    if (name == nullptr || namelen < static_cast<int>(sizeof(sockaddr_in))) {
        return Fail(WSAEFAULT);
    }
    // Copied rather than cast, since the caller's pointer has the type of the general sockaddr and
    // may not be aligned for sockaddr_in. The length test above makes sure that there are enough
    // bytes to copy.
    sockaddr_in to;
    std::memcpy(&to, name, sizeof to);
    if (to.sin_family != AF_INET) {
        return Fail(WSAEAFNOSUPPORT);
    }
    if (to.sin_addr.s_addr == INADDR_ANY) {
        return Fail(WSAEADDRNOTAVAIL);
    }
    // Address and port are already in network byte order, which is what posix::Connect() takes;
    // swapping them here would reach the wrong place.
    const int rc = c->Connect(to.sin_addr.s_addr, to.sin_port);
    return rc < 0 ? Fail(-rc) : 0;
}

int SystemWinSock::send(SOCKET s, const char* buf, int len, int flags) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    // A null buffer is accepted with a length of 0, as there is nothing to read from it.
    if (buf == nullptr && len > 0) {
        return Fail(WSAEFAULT);
    }
    if (flags != 0) {
        return Fail(WSAEOPNOTSUPP);
    }
    const long n = c->Send(buf, len);
    return n < 0 ? Fail(static_cast<int>(-n)) : static_cast<int>(n);
}

int SystemWinSock::recv(SOCKET s, char* buf, int len, int flags) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    if (buf == nullptr && len > 0) {
        return Fail(WSAEFAULT);
    }
    // MSG_PEEK is the one flag allowed; any other bit, such as MSG_OOB, is refused even when
    // combined with it.
    if ((flags & ~MSG_PEEK) != 0) {
        return Fail(WSAEOPNOTSUPP);
    }
    const long n = c->Receive(buf, len, (flags & MSG_PEEK) != 0);
    // A result of 0 passes as success, since that is how recv tells the peer's orderly close.
    return n < 0 ? Fail(static_cast<int>(-n)) : static_cast<int>(n);
}

int SystemWinSock::shutdown(SOCKET s, int how) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    const int rc = c->Shutdown(how);
    if (c->ShutdownHeldBack()) {
        Poster().WatchDispatcher();
        heldShutdowns_.push_back(c);
    }
    return rc < 0 ? Fail(-rc) : 0;
}

int SystemWinSock::setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    if (level != SOL_SOCKET) {
        return Fail(WSAEINVAL);
    }
    // SO_LINGER is the only option supported. A wrong level gives WSAEINVAL, another option at the
    // right level WSAENOPROTOOPT.
    if (optname != SO_LINGER) {
        return Fail(WSAENOPROTOOPT);
    }
    if (optval == nullptr || optlen < static_cast<int>(sizeof(linger))) {
        return Fail(WSAEFAULT);
    }
    linger value;
    // The option arrives as plain characters with no promise of alignment, hence the copy.
    std::memcpy(&value, optval, sizeof value);
    const int rc = c->SetLinger(value.l_onoff != 0, value.l_linger);
    return rc < 0 ? Fail(-rc) : 0;
}

int SystemWinSock::closesocket(SOCKET s) {
    const std::shared_ptr<Connection> c = Find(s);
    if (!c) {
        return SOCKET_ERROR;
    }
    c->Close();
    // From here on the handle gives WSAENOTSOCK. The local pointer keeps the closed connection
    // alive until this call returns.
    sockets_.erase(s);
    // A check has ended and its descriptor is free: if a shortage took the reserve, this
    // is when it may come back.
    reserve_.TakeBack();
    return 0;
}

}  // namespace winsock
