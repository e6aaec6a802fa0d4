#pragma once
// A small file system of a test's own: a tmpfs of a given size, mounted on a fresh folder
// in a mount namespace private to this thread. Nothing outside the thread sees it, and it
// goes with the process whatever happens to the test. The tests' file work runs on the
// GUI thread, which is the one that makes it. A full disk is a disk filled up to a
// number of free bytes; tmpfs counts whole pages, as it is made here without huge pages.
#include <cstdint>
#include <string>
#include <vector>

class SmallDisk {
  public:
    explicit SmallDisk(std::uint64_t bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    // Empty when the disk is there; otherwise why it could not be made.
    const std::string& Unavailable() const { return unavailable_; }
    const std::string& Root() const { return root_; }
    std::string Path(const std::string& name) const { return root_ + "/" + name; }
    // Writes the bytes to a file on the disk and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    std::uint64_t Free() const;
    std::uint64_t BlockSize() const;
    // Fills the disk with the file "filler" until exactly `bytes` stay free; false when
    // that cannot be done (fewer are free, or they are no whole number of blocks).
    bool LeaveFree(std::uint64_t bytes) const;
    // The names in the disk's top folder, sorted.
    std::vector<std::string> Names() const;

  private:
    std::string root_;
    std::string unavailable_;
    bool mounted_ = false;
};
