#pragma once
// The types and records of WinSock 1.1 (IPv4). None of their names is a macro of the POSIX
// socket headers, so this header mixes with those (the constants, in WinSockTypes.h, do
// not).
#include <cstdint>

namespace winsock {

using u_char = std::uint8_t;
using u_short = std::uint16_t;
using u_long = std::uint32_t;
using WORD = std::uint16_t;

// A socket handle is 16 bits wide and is not a descriptor: the layer hands handles out
// itself, so a closed socket's handle is not at once given to the next one.
using SOCKET = std::uint16_t;
inline constexpr SOCKET INVALID_SOCKET = 0xFFFF;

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
