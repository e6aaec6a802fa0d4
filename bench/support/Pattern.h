#pragma once
// The bytes of a large page, and a cheap checksum to compare a downloaded file with them.
// Both work in blocks of kBlock bytes from the start, so that the checksum of a file read
// in such blocks equals the checksum of the pattern made in such blocks.
#include <cstddef>
#include <cstdint>
#include <string>

namespace bench {

inline constexpr std::size_t kBlock = 1 << 20;

// Text: letters, digits, spaces and line ends, as a page's text is mostly ASCII. Binary:
// every byte value, as in a file that is not text (and in no encoding).
enum class PatternKind { Text, Binary };

// Writes bytes [offset, offset + n) of the pattern; `offset` is a multiple of 8.
void FillPattern(PatternKind kind, std::uint64_t offset, char* out, std::size_t n);

class Checksum {
  public:
    // Blocks of kBlock bytes; only the last may be shorter.
    void Update(const char* data, std::size_t n);
    std::uint64_t Value() const { return hash_; }
    std::uint64_t Bytes() const { return bytes_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325ULL;
    std::uint64_t bytes_ = 0;
};

// The checksum of the first n bytes of the pattern.
Checksum PatternChecksum(PatternKind kind, std::uint64_t n);
// The checksum of a file's bytes; bytes 0 and checksum 0 when it cannot be read.
Checksum FileChecksum(const std::string& path);

}  // namespace bench
