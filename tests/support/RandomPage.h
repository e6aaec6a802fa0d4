#pragma once
// A page of every byte value, as a server may send, the same for the same seed.
#include <cstddef>
#include <random>
#include <string>

inline std::string RandomPage(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}
