#pragma once
// The types, constants and records of WinSock 1.1 (IPv4), under their own names. Several
// of these names are macros in the POSIX socket headers, so a source file uses either
// this header or those, never both.
#include <cstdint>

#include "platform/ui/Messages.h"
#include "platform/winsock/WinSockErrors.h"

#if defined(SOL_SOCKET) || defined(SO_LINGER) || defined(FIONBIO) || defined(INADDR_NONE) || \
    defined(AF_INET) || defined(htons)
#error "WinSock declarations and POSIX socket headers do not mix in one source file"
#endif

namespace winsock {

using u_char = std::uint8_t;
using u_short = std::uint16_t;
using u_long = std::uint32_t;
using WORD = std::uint16_t;

// A socket handle is 16 bits wide, as on the 16-bit desktop; it is not a descriptor.
using SOCKET = std::uint16_t;
inline constexpr SOCKET INVALID_SOCKET = 0xFFFF;
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int PF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_IP = 0;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr u_long INADDR_ANY = 0x00000000;
inline constexpr u_long INADDR_NONE = 0xFFFFFFFF;

inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_LINGER = 0x0080;

inline constexpr long FIONREAD = 0x4004667FL;
inline constexpr long FIONBIO = 0x8004667EL;

inline constexpr int MSG_OOB = 0x1;
inline constexpr int MSG_PEEK = 0x2;

// The directions of shutdown.
inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;

// The events of WSAAsyncSelect, also the low half of a notification's LParam.
inline constexpr long FD_READ = 0x01;
inline constexpr long FD_WRITE = 0x02;
inline constexpr long FD_OOB = 0x04;
inline constexpr long FD_ACCEPT = 0x08;
inline constexpr long FD_CONNECT = 0x10;
inline constexpr long FD_CLOSE = 0x20;

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

struct in_addr {
    u_long s_addr;  // network byte order
};

struct sockaddr {
    u_short sa_family;
    char sa_data[14];
};

struct sockaddr_in {
    short sin_family;
    u_short sin_port;  // network byte order
    in_addr sin_addr;
    char sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16, "connect is given 16 bytes");

struct linger {
    u_short l_onoff;
    u_short l_linger;  // seconds
};
static_assert(sizeof(linger) == 4, "setsockopt is given 4 bytes");

// The look-up records live in the layer's own storage, valid until the next look-up of
// the same kind.
struct hostent {
    char* h_name;
    char** h_aliases;
    short h_addrtype;
    short h_length;
    char** h_addr_list;  // each 4 bytes, network byte order; ends with a null pointer
};

struct servent {
    char* s_name;
    char** s_aliases;
    short s_port;  // network byte order
    char* s_proto;
};

struct protoent {
    char* p_name;
    char** p_aliases;
    short p_proto;
};

}  // namespace winsock
