#pragma once
// What the test process holds, read from /proc: its open descriptors and its memory. The
// hardening tests compare these before and after a run to show that nothing was left
// behind.
#include <cstddef>
#include <map>
#include <string>

namespace hardening {

// Every open descriptor of this process with what it refers to ("socket:[123]",
// "/tmp/x", "anon_inode:[eventfd]"), not counting the one used to list them. Qt's painting
// hands large fills to the threads of its global pool, each with an event descriptor,
// and keeps them for half a minute: they are joined first, so that only what the program
// holds is listed.
std::map<int, std::string> OpenDescriptors();

// The descriptors in `after` that were not open, or referred to something else, in
// `before`; one per line, for a failure message. Empty when nothing is left over. The
// toolkit's MIME cache, kept open for the process once a dialog has used it, is not one.
std::string LeftOpen(const std::map<int, std::string>& before,
                     const std::map<int, std::string>& after);

// VmRSS of /proc/self/status, in KiB; 0 if it cannot be read.
std::size_t ResidentKiB();

// Bytes handed out by malloc and not yet freed, over all arenas (glibc's mallinfo2).
std::size_t HeapInUse();

// True in a build with AddressSanitizer, whose allocator holds freed memory back for a
// while: resident and heap figures then say nothing about leaks.
constexpr bool kAddressSanitizer =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

}  // namespace hardening
