#pragma once
// Descriptor numbers for the tests of a tight open-files limit: every free number below
// the highest one open is filled, so that the numbers from Top() on are exactly the free
// ones, and a limit set at Top() + n leaves n of them. The fillers are open on "/", so
// that they are told apart from what the program opens on /dev/null.
#include <vector>

class DescriptorHoles {
  public:
    DescriptorHoles();
    // Closes the fillers, unless they are kept.
    ~DescriptorHoles();
    DescriptorHoles(const DescriptorHoles&) = delete;
    DescriptorHoles& operator=(const DescriptorHoles&) = delete;

    // The lowest free number, with none free below it; -1 when nothing could be opened.
    int Top() const { return top_; }
    // Leaves the fillers open for the rest of the process, as what it would hold anyway.
    void Keep() { fillers_.clear(); }

  private:
    std::vector<int> fillers_;
    int top_ = -1;
};
