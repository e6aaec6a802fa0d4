#pragma once
#include <cstdint>
#include <string>

namespace rtl {

// The run time's string-to-integer conversion: leading blanks are skipped, then an
// optional sign, then decimal digits, or hexadecimal digits after "$". Anything else,
// or a value outside 32 bits, raises EConvertError "'S' is not a valid integer value".
std::int32_t StrToInt(const std::string& s);

}  // namespace rtl
