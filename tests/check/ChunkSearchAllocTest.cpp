// Counts the allocations of this test program, to show that the chunk search costs no
// allocation per chunk once it is set up.
#include "check/ChunkSearch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

TEST(ChunkSearchAllocTest, FeedingChunksDoesNotAllocate) {
    const std::string chunk(255, 'x');
    const std::string needle(255, 'y');
    ChunkSearch search(needle);
    const long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        search.SetNeedle(needle);
        EXPECT_FALSE(search.Feed(chunk));
    }
    EXPECT_EQ(allocations.load(), before);
}

// The same with a text that is looked for in two forms, UTF-8 and Windows-1252.
TEST(ChunkSearchAllocTest, FeedingChunksForTwoFormsDoesNotAllocate) {
    const std::string chunk(255, 'x');
    std::string needle;
    for (int i = 0; i < 127; ++i) {
        needle += "\xc3\xa9";
    }
    ChunkSearch search(needle);
    ASSERT_FALSE(search.SingleByteNeedle().empty());
    const long before = allocations.load();
    for (int i = 0; i < 1000; ++i) {
        search.SetNeedle(needle);
        EXPECT_FALSE(search.Feed(chunk));
    }
    EXPECT_EQ(allocations.load(), before);
}

TEST(ChunkSearchAllocTest, TheCounterSeesAllocations) {
    const long before = allocations.load();
    ChunkSearch search("needle");
    search.SetNeedle(std::string(300, 'n'));
    EXPECT_GT(allocations.load(), before);
}

}  // namespace
