#pragma once
// What the layer has read ahead from the kernel for one socket. Reading in large blocks
// and serving each small recv from here saves a trip to the kernel per chunk. It is
// filled only when empty, so it never needs compacting.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

namespace winsock {

class ReadBuffer {
  public:
    static constexpr std::size_t kCapacity = 64 * 1024;

    bool Empty() const { return head_ == tail_; }
    std::size_t Size() const { return tail_ - head_; }

    // Where the next block goes; only while empty.
    char* Space() {
        if (!data_) {
            // Not zeroed: only what the kernel has put there is ever read, and clearing
            // 64 KiB for every connection was a cost of its own. The block of the socket
            // closed last is taken again: a block this large made and freed for every line
            // of a scan had malloc sort its free lists each time.
            data_ = std::move(Spare());
            if (!data_) {
                data_ = std::make_unique_for_overwrite<char[]>(kCapacity);
            }
        }
        head_ = tail_ = 0;
        return data_.get();
    }
    std::size_t SpaceSize() const { return kCapacity; }
    void Added(std::size_t n) { tail_ += n; }

    // Copies up to `max` bytes out; `peek` leaves them in place.
    std::size_t Take(char* out, std::size_t max, bool peek) {
        const std::size_t n = std::min(max, Size());
        if (n > 0) {
            std::memcpy(out, data_.get() + head_, n);
        }
        if (!peek) {
            head_ += n;
        }
        return n;
    }

    // Gives the block up; it waits for the next socket's first block.
    void Release() {
        if (data_) {
            Spare() = std::move(data_);
        }
        head_ = tail_ = 0;
    }

  private:
    // One block kept between sockets; sockets live on the GUI thread only.
    static std::unique_ptr<char[]>& Spare() {
        static std::unique_ptr<char[]> spare;
        return spare;
    }

    std::unique_ptr<char[]> data_;
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
};

}  // namespace winsock
