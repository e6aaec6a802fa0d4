#pragma once
// The program's texts are length-counted strings of at most 255 bytes. They are kept
// as std::string of bytes; Short() cuts a longer value to its first 255 bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace rtl {

inline constexpr std::size_t kShortMax = 255;

inline std::string Short(std::string_view s) {
    return std::string(s.substr(0, kShortMax));
}

}  // namespace rtl
