#include "platform/winsock/PosixSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/winsock/WinSockErrors.h"

namespace winsock::posix {

namespace {

// The soft open-files limit as of now, or RLIM_INFINITY when there is none or it cannot be
// read. It can be lowered while the program runs (by the program itself or from outside
// with prlimit), and a lowered limit must keep its reserve free.
rlim_t OpenFilesLimit() {
    ::rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}

bool InReserveUnder(int fd, rlim_t limit) {
    return limit != RLIM_INFINITY && static_cast<rlim_t>(fd) + kDescriptorReserve >= limit;
}

// Whether `fd` is one of the reserved descriptors just below the soft limit. The kernel
// hands out the lowest free descriptor, so a socket that lands there means that fewer
// than the reserve are left.
bool InReserve(int fd) {
    return InReserveUnder(fd, OpenFilesLimit());
}

// The same for a socket, where a scan asks it for every line: the limit as last read is
// taken while the descriptor is no higher than any it was read for, for at most
// kLimitReadEvery sockets. A lower limit that matters comes with more descriptors in use,
// so it is read at once then; one lowered from outside alone is read within that count;
// and a socket is refused only by a fresh reading. No clock: the count is in sockets.
constexpr int kLimitReadEvery = 64;
struct LimitReading {
    bool known = false;
    rlim_t limit = RLIM_INFINITY;
    int highest = -1;  // the highest descriptor a reading was taken for
    int uses = 0;      // sockets since the last reading
};
LimitReading lastReading;  // sockets are opened on the GUI thread only

bool SocketInReserve(int fd) {
    LimitReading& r = lastReading;
    if (r.known && fd <= r.highest && ++r.uses < kLimitReadEvery && !InReserveUnder(fd, r.limit)) {
        return false;
    }
    r.known = true;
    r.limit = OpenFilesLimit();
    r.highest = std::max(r.highest, fd);
    r.uses = 0;
    return InReserveUnder(fd, r.limit);
}

// Whether at least `count` descriptor numbers below `end` are free. poll marks a number
// that no descriptor holds with POLLNVAL, so one call per window of numbers asks the
// kernel without taking any of them, and no thread of the toolkit finds them taken
// meanwhile.
bool FreeNumbersBelow(std::size_t count, rlim_t end) {
    constexpr std::size_t kWindow = 256;
    std::array<::pollfd, kWindow> window{};
    std::size_t free = 0;
    for (rlim_t from = 0; from < end; from += kWindow) {
        const auto size = static_cast<std::size_t>(std::min<rlim_t>(kWindow, end - from));
        for (std::size_t i = 0; i < size; ++i) {
            window[i] = ::pollfd{static_cast<int>(from + i), 0, 0};
        }
        if (::poll(window.data(), size, 0) < 0) {
            return false;
        }
        for (std::size_t i = 0; i < size; ++i) {
            free += (window[i].revents & POLLNVAL) != 0;
        }
        if (free >= count) {
            return true;
        }
    }
    return false;
}

}  // namespace

int OpenTcp() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        return -errno;
    }
    if (SocketInReserve(fd)) {
        ::close(fd);
        return -EMFILE;
    }
    return fd;
}

void DescriptorReserve::Fill() {
    while (held_.size() < static_cast<std::size_t>(kDescriptorReserve)) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return;
        }
        if (InReserve(fd)) {
            ::close(fd);
            return;
        }
        held_.push_back(fd);
    }
}

void DescriptorReserve::GiveBack() {
    Release();
    givenBack_ = true;
}

void DescriptorReserve::TakeBack() {
    if (!givenBack_) {
        return;
    }
    // A limit raised a moment ago is what makes room again.
    const rlim_t limit = OpenFilesLimit();
    const auto whole = static_cast<std::size_t>(kDescriptorReserve);
    if (limit != RLIM_INFINITY && (limit <= static_cast<rlim_t>(kDescriptorReserve) ||
                                   !FreeNumbersBelow(whole + 1, limit - kDescriptorReserve))) {
        return;
    }
    Fill();
    givenBack_ = false;
}

void DescriptorReserve::Release() {
    for (const int fd : held_) {
        ::close(fd);
    }
    held_.clear();
}

int Connect(int fd, std::uint32_t addressNet, std::uint16_t portNet) {
    ::sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = portNet;
    to.sin_addr.s_addr = addressNet;
    // Called once only: after EINTR the attempt goes on in the kernel, and a second call
    // would only say EALREADY. The caller watches the descriptor for the outcome.
    if (::connect(fd, reinterpret_cast<const ::sockaddr*>(&to), sizeof to) == 0) {
        return 0;
    }
    return errno == EINTR ? -EINPROGRESS : -errno;
}

int TakeError(int fd) {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        return errno;
    }
    return error;
}

long Read(int fd, char* buffer, std::size_t size) {
    ssize_t n;
    do {
        n = ::recv(fd, buffer, size, 0);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? static_cast<long>(n) : -errno;
}

long Write(int fd, const char* data, std::size_t size) {
    ssize_t n;
    do {
        n = ::send(fd, data, size, MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n >= 0 ? static_cast<long>(n) : -errno;
}

int Shutdown(int fd, int how) {
    const int sysHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    return ::shutdown(fd, sysHow) == 0 ? 0 : -errno;
}

int SetLinger(int fd, bool on, int seconds) {
    const ::linger value{on ? 1 : 0, seconds};
    return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0 ? 0 : -errno;
}

long BytesWaiting(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -errno;
}

void Close(int fd) {
    // Linux frees the descriptor even when close reports EINTR: never retry.
    ::close(fd);
}

void WaitReady(int fd, bool forWrite) {
    ::pollfd p{fd, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

namespace {

int HostError(int eai) {
    switch (eai) {
        case EAI_NONAME:
            return WSAHOST_NOT_FOUND;
        case EAI_AGAIN:
            return WSATRY_AGAIN;
        case EAI_NODATA:
        case EAI_ADDRFAMILY:
            return WSANO_DATA;
        default:
            return WSANO_RECOVERY;
    }
}

}  // namespace

HostAnswer ResolveHost(const std::string& name) {
    HostAnswer answer;
    ::addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    ::addrinfo* list = nullptr;
    const int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (rc != 0) {
        answer.error = HostError(rc);
        return answer;
    }
    answer.name = (list != nullptr && list->ai_canonname != nullptr) ? list->ai_canonname : name;
    for (const ::addrinfo* a = list; a != nullptr; a = a->ai_next) {
        if (a->ai_family == AF_INET && a->ai_addr != nullptr) {
            const auto* in = reinterpret_cast<const ::sockaddr_in*>(a->ai_addr);
            answer.addresses.push_back(in->sin_addr.s_addr);
        }
    }
    ::freeaddrinfo(list);
    if (answer.addresses.empty()) {
        answer.error = WSANO_DATA;
    }
    return answer;
}

ServiceAnswer FindService(const std::string& name, const char* protocol) {
    ServiceAnswer answer;
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
        return answer;
    }
    ::servent entry{};
    ::servent* found = nullptr;
    char buffer[1024];
    if (::getservbyname_r(name.c_str(), protocol, &entry, buffer, sizeof buffer, &found) == 0 &&
        found != nullptr) {
        answer.found = true;
        answer.name = found->s_name != nullptr ? found->s_name : name;
        answer.protocol = found->s_proto != nullptr ? found->s_proto : "";
        answer.portNet = static_cast<std::uint16_t>(found->s_port);
    }
    return answer;
}

ProtocolAnswer FindProtocol(const std::string& name) {
    static ProtocolAnswer tcp;
    static bool tcpKnown = false;
    if (name == "tcp" && tcpKnown) {
        return tcp;
    }
    ProtocolAnswer answer;
    ::protoent entry{};
    ::protoent* found = nullptr;
    char buffer[1024];
    if (::getprotobyname_r(name.c_str(), &entry, buffer, sizeof buffer, &found) == 0 &&
        found != nullptr) {
        answer.found = true;
        answer.name = found->p_name != nullptr ? found->p_name : name;
        answer.number = found->p_proto;
    }
    if (name == "tcp") {
        tcp = answer;
        tcpKnown = true;
    }
    return answer;
}

}  // namespace winsock::posix
