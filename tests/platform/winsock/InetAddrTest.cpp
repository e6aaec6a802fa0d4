/*
 * Checks address parsing and byte-order conversion with plain calls, no socket needed. Expected
 * addresses are built from four separate byte values, so the comparisons hold on hosts of either
 * byte order. One table sends accepted and refused texts through the same parser call, a null
 * pointer is tried apart from it, and the conversions are then compared as bytes in memory.
 */
#include "platform/winsock/InetAddr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The address's bytes as they lie in memory, that is in network order.
std::uint32_t Bytes(unsigned a, unsigned b, unsigned c, unsigned d) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                                    static_cast<unsigned char>(c), static_cast<unsigned char>(d)};
    // Copying instead of shifting keeps the first argument at the lowest address. On a
    // little-endian host Bytes(127, 0, 0, 1) is therefore the number 0x0100007F.
    std::uint32_t v;
    std::memcpy(&v, bytes, 4);
    return v;
}

struct Case {
    const char* text;
    std::uint32_t expected;
};

constexpr std::uint32_t kNone = 0xFFFFFFFF;

TEST(WinSockInetAddr, ParsesTheDottedFormsAndRefusesEverythingElse) {
    // In a short form the last number fills the bytes that are left: 300 is 1 * 256 + 44, giving
    // 1.44 at the end. The refused 65536 and 4294967296 are each one more than 16 and 32 bits can
    // hold.
    const Case cases[] = {
        {"127.0.0.1", Bytes(127, 0, 0, 1)},
        {"10.1.2.3", Bytes(10, 1, 2, 3)},
        {"0.0.0.0", Bytes(0, 0, 0, 0)},
        {"192.168.300", Bytes(192, 168, 1, 44)},  // last part 16 bits
        {"10.65536", Bytes(10, 1, 0, 0)},         // last part 24 bits
        {"2130706433", Bytes(127, 0, 0, 1)},      // one 32-bit part
        {"0x7f.1", Bytes(127, 0, 0, 1)},          // hexadecimal
        {"0177.0.0.01", Bytes(127, 0, 0, 1)},     // octal
        {"", kNone},
        {"localhost", kNone},
        {"www.example.com", kNone},
        {"127.0.0.1 ", kNone},
        {" 127.0.0.1", kNone},
        {"127.0.0.1.5", kNone},
        {"256.0.0.1", kNone},
        {"1.2.3.256", kNone},
        {"1.2.65536", kNone},
        {"1..2.3", kNone},
        {"1.2.3.", kNone},
        {"08.1.1.1", kNone},
        {"0x", kNone},
        {"4294967296", kNone},
        {"127.0.0.1,", kNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(winsock::ParseDottedAddress(c.text), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(winsock::ParseDottedAddress(nullptr), kNone);
}

TEST(WinSockInetAddr, HostToNetworkPutsTheHighByteFirst) {
    const std::uint16_t port = winsock::HostToNetwork16(80);
    unsigned char bytes[2];
    std::memcpy(bytes, &port, 2);
    EXPECT_EQ(bytes[0], 0);
    EXPECT_EQ(bytes[1], 80);
    EXPECT_EQ(winsock::HostToNetwork32(0x7F000001), Bytes(127, 0, 0, 1));
}

}  // namespace
