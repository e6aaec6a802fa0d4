#pragma once
// Linux numbers its errors differently from BSD, so WinSock's codes (10000 plus the BSD
// number) come from a table, not from arithmetic.

namespace winsock {

// The WinSock code for a Linux errno value. A value with no WinSock counterpart gives
// WSAENETDOWN, WinSock's word for a failure of the network layer itself; never 0.
int ErrorFromErrno(int errnoValue);

}  // namespace winsock
