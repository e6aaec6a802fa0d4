#include "support/PlainClient.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace bench {

namespace {

constexpr std::size_t kChunk = 255;

// Reads errno before close(), which may overwrite it, and closes fd for the caller unless it is
// negative. The result is a new one, so bytes counted before the failure are not passed on.
Fetched Failed(int fd, const char* step) {
    Fetched f;
    f.error = std::string(step) + ": " + std::strerror(errno);
    if (fd >= 0) {
        ::close(fd);
    }
    return f;
}

}  // namespace

Fetched PlainFetch(const std::string& address, const std::string& path, std::FILE* out) {
    ::sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(80);
    if (::inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
        // A host name is looked up for every line, as a program that keeps nothing does.
        const ::hostent* host = ::gethostbyname(address.c_str());
        if (host == nullptr || host->h_addrtype != AF_INET || host->h_addr_list[0] == nullptr) {
            Fetched f;
            f.error = "no address for " + address;
            return f;
        }
        std::memcpy(&at.sin_addr, host->h_addr_list[0], sizeof at.sin_addr);
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failed(fd, "socket");
    }
    const ::timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    if (::connect(fd, reinterpret_cast<::sockaddr*>(&at), sizeof at) != 0) {
        return Failed(fd, "connect");
    }
    const std::string request = "GET " + path + "\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(request.size())) {
        return Failed(fd, "send");
    }
    Fetched f;
    char chunk[kChunk];
    while (true) {
        const ssize_t n = ::recv(fd, chunk, kChunk, 0);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Failed(fd, "recv");
        }
        f.bytes += static_cast<std::uint64_t>(n);
        if (out != nullptr && std::fwrite(chunk, 1, static_cast<std::size_t>(n), out) !=
                                  static_cast<std::size_t>(n)) {
            return Failed(fd, "write");
        }
    }
    ::close(fd);
    f.ok = true;
    return f;
}

}  // namespace bench
