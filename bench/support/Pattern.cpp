/*
 * Generates a repeatable stream of bytes and hashes such streams, so that a download can be
 * checked without keeping a reference copy. Each 8-byte word depends only on the kind and its
 * index, so a stretch can be made on its own and in any order. PatternChecksum and FileChecksum
 * feed blocks of the same size to the same Checksum, which is what makes their results comparable.
 */
#include "support/Pattern.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

namespace {

// Each step can be undone, so different indexes give different words.
std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr std::uint64_t kPrime = 0x100000001b3ULL;

// 26 + 26 + 10 characters, a space and a line end make 64, so six bits pick one evenly.
constexpr char kText[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 \n";
static_assert(sizeof kText - 1 == 64);

std::uint64_t Word(PatternKind kind, std::uint64_t index) {
    std::uint64_t v = SplitMix(index);
    if (kind == PatternKind::Text) {
        std::uint64_t text = 0;
        for (int i = 0; i < 8; ++i) {
            // Takes the low six bits of byte i: 0 gives 'a' and 63 the line end.
            const auto c = static_cast<unsigned char>(kText[(v >> (8 * i)) & 63]);
            text |= static_cast<std::uint64_t>(c) << (8 * i);
        }
        v = text;
    }
    return v;
}

}  // namespace

void FillPattern(PatternKind kind, std::uint64_t offset, char* out, std::size_t n) {
    // The division drops a remainder, hence the rule that offset is a multiple of 8. Offset 16
    // with n = 20 writes words 2 and 3 whole and 4 bytes of word 4.
    std::uint64_t word = offset / 8;
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8, ++word) {
        const std::uint64_t v = Word(kind, word);
        std::memcpy(out + at, &v, 8);
    }
    if (at < n) {
        const std::uint64_t v = Word(kind, word);
        std::memcpy(out + at, &v, n - at);
    }
}

// The result depends on how the data is cut: 12 bytes in one call take one word step and four byte
// steps, but as 6 + 6 they take twelve byte steps.
void Checksum::Update(const char* data, std::size_t n) {
    std::size_t at = 0;
    for (; at + 8 <= n; at += 8) {
        std::uint64_t w;
        std::memcpy(&w, data + at, 8);
        hash_ = (hash_ ^ w) * kPrime;
    }
    for (; at < n; ++at) {
        hash_ = (hash_ ^ static_cast<unsigned char>(data[at])) * kPrime;
    }
    bytes_ += n;
}

Checksum PatternChecksum(PatternKind kind, std::uint64_t n) {
    Checksum sum;
    const auto block = std::make_unique<char[]>(kBlock);
    for (std::uint64_t at = 0; at < n; at += kBlock) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, n - at));
        FillPattern(kind, at, block.get(), size);
        sum.Update(block.get(), size);
    }
    return sum;
}

Checksum FileChecksum(const std::string& path) {
    Checksum sum;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return sum;
    }
    const auto block = std::make_unique<char[]>(kBlock);
    while (true) {
        const std::size_t n = std::fread(block.get(), 1, kBlock, f);
        if (n > 0) {
            sum.Update(block.get(), n);
        }
        // fread returns less than it was asked for only at the end of the file or on an error.
        if (n < kBlock) {
            break;
        }
    }
    std::fclose(f);
    return sum;
}

}  // namespace bench
