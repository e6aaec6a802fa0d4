#pragma once
#include <cstdint>

namespace winsock {

// The dotted address forms of inet_addr: "a.b.c.d", "a.b.c" (c 16 bits), "a.b" (b 24
// bits) and "a" (32 bits), each part decimal, octal after "0" or hexadecimal after "0x".
// Returns the address in network byte order, or 0xFFFFFFFF for anything else (a host
// name, an empty text, a part out of range, any character after the address).
std::uint32_t ParseDottedAddress(const char* text);

// Host to network byte order, whatever the host.
std::uint16_t HostToNetwork16(std::uint16_t value);
std::uint32_t HostToNetwork32(std::uint32_t value);

}  // namespace winsock
