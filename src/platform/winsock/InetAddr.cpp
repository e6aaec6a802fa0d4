/*
 * Turns dotted address text into a 32-bit address in network byte order. The text is read left to
 * right, one number at a time, into at most four parts; the parts are then range-checked and
 * packed in host order, and the byte swap comes last. Every failure ends in the same kNone value,
 * so callers get no reason.
 */
#include "platform/winsock/InetAddr.h"

#include <cstring>

namespace winsock {

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFF;

// One part of the address at `p`; advances `p` past it. False when there is no number
// there or it does not fit 32 bits.
bool ParsePart(const char*& p, std::uint64_t& value) {
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The zero is not skipped here: it counts as a digit, so "0" alone is a valid part, while
        // "08" fails on the 8.
        base = 8;
    }
    const char* start = p;
    value = 0;
    for (;; ++p) {
        unsigned digit;
        const char c = *p;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (base == 16 && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (base == 16 && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            break;
        }
        if (digit >= base) {
            return false;
        }
        value = value * base + digit;
        // Checked after each digit, so the 64-bit value cannot wrap however long the text is.
        if (value > 0xFFFFFFFFULL) {
            return false;
        }
    }
    // False when no digit was read, as for "0x" alone or the empty part after a trailing dot.
    return p != start;
}

}  // namespace

std::uint32_t ParseDottedAddress(const char* text) {
    if (text == nullptr || *text == '\0') {
        return kNone;
    }
    std::uint64_t parts[4];
    int count = 0;
    const char* p = text;
    while (true) {
        // The count is tested first, so a fifth part is never written past the array.
        if (count == 4 || !ParsePart(p, parts[count])) {
            return kNone;
        }
        ++count;
        if (*p == '\0') {
            break;
        }
        if (*p != '.') {
            return kNone;
        }
        ++p;
    }
    std::uint64_t value = 0;
    // The last part fills all the bits that the parts before it leave.
    const std::uint64_t lastLimit[] = {0xFFFFFFFFULL, 0xFFFFFFULL, 0xFFFFULL, 0xFFULL};
    // "10.1.2" gives 10 << 24 and 1 << 16; the last part, 2, may go up to 0xFFFF, and the result
    // is 10.1.0.2.
    for (int i = 0; i < count - 1; ++i) {
        if (parts[i] > 0xFF) {
            return kNone;
        }
        value |= parts[i] << (24 - 8 * i);
    }
    if (parts[count - 1] > lastLimit[count - 1]) {
        return kNone;
    }
    value |= parts[count - 1];
    return HostToNetwork32(static_cast<std::uint32_t>(value));
}

std::uint16_t HostToNetwork16(std::uint16_t value) {
    const unsigned char bytes[2] = {static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value)};
    std::uint16_t out;
    std::memcpy(&out, bytes, sizeof out);
    return out;
}

std::uint32_t HostToNetwork32(std::uint32_t value) {
    const unsigned char bytes[4] = {
        static_cast<unsigned char>(value >> 24), static_cast<unsigned char>(value >> 16),
        static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
    std::uint32_t out;
    std::memcpy(&out, bytes, sizeof out);
    return out;
}

}  // namespace winsock
