/*
 * Reads the text once from left to right: blanks, sign, base mark, then digits to the very end.
 * The value gathers in 64 bits and is checked after each digit, so an overlong number is refused
 * before it is narrowed.
 */
#include "platform/rtl/StrToInt.h"

#include "platform/rtl/Exceptions.h"

namespace rtl {

namespace {

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (hex && c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (hex && c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

}  // namespace

std::int32_t StrToInt(const std::string& s) {
    // The text goes into the message as data, never as a format.
    const auto fail = [&s]() { return EConvertError("'" + s + "' is not a valid integer value"); };
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    }
    // Empty text, blanks alone, or a sign or "$" without digits end here.
    if (i == s.size()) {
        throw fail();
    }
    const std::int64_t base = hex ? 16 : 10;
    // A hexadecimal text may spell any 32-bit pattern, negative values included.
    const std::int64_t limit = hex ? 0xFFFFFFFFLL : (negative ? 0x80000000LL : 0x7FFFFFFFLL);
    std::int64_t value = 0;
    for (; i < s.size(); ++i) {
        const int d = DigitValue(s[i], hex);
        if (d < 0) {
            throw fail();
        }
        value = value * base + d;
        // Checking inside the loop keeps value at or below 0xFFFFFFFF before each step, so the
        // multiplication cannot overflow.
        if (value > limit) {
            throw fail();
        }
    }
    if (hex) {
        auto bits = static_cast<std::uint32_t>(value);
        // Unsigned negation wraps, so "-$1" becomes 0xFFFFFFFF and gives -1, as "$FFFFFFFF" does.
        if (negative) {
            bits = 0u - bits;
        }
        return static_cast<std::int32_t>(bits);
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace rtl
