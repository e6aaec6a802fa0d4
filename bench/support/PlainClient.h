#pragma once
// The yardstick: a plain blocking client written here, making the program's own request
// ("GET " + path + CR LF) and reading the reply 255 bytes at a time until the server
// closes, as the program's data handler does.
#include <cstdint>
#include <cstdio>
#include <string>

namespace bench {

struct Fetched {
    bool ok = false;
    std::uint64_t bytes = 0;
    std::string error;
};

// Connects to address:80 (a host name is looked up with gethostbyname first, every
// time), sends the request, reads to the end; writes what it read to `out` (through
// stdio's buffer) unless it is null. Every wait is bounded by 10 s.
Fetched PlainFetch(const std::string& address, const std::string& path, std::FILE* out);

}  // namespace bench
