#pragma once
// The constants of WinSock 1.1 (IPv4), under their own names, with its types and records.
// Several of these names are macros in the POSIX socket headers, so a source file uses
// either this header or those, never both; WinSockStructs.h alone mixes with anything.
#include "platform/ui/Messages.h"
#include "platform/winsock/WinSockErrors.h"
#include "platform/winsock/WinSockStructs.h"

#if defined(SOL_SOCKET) || defined(SO_LINGER) || defined(FIONBIO) || defined(INADDR_NONE) || \
    defined(AF_INET) || defined(htons)
#error "WinSock declarations and POSIX socket headers do not mix in one source file"
#endif

namespace winsock {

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

}  // namespace winsock
