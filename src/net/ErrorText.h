#pragma once
#include <cstdint>
#include <string>

namespace net {

// The English text of a WinSock error code; "Not a WinSock error" for any other code.
std::string ErrorText(std::int16_t Code);

}  // namespace net
