// The descriptors that the socket layer holds for the toolkit: given back at a shortage,
// and taken again, whole, once there is room for them and for one socket more.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "platform/winsock/PosixSocket.h"
#include "support/DescriptorHoles.h"

namespace {

using winsock::posix::DescriptorReserve;
using winsock::posix::kDescriptorReserve;

class SoftLimit {
  public:
    SoftLimit() { ::getrlimit(RLIMIT_NOFILE, &saved_); }
    ~SoftLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    bool Set(int value) {
        rlimit limit = saved_;
        limit.rlim_cur = static_cast<rlim_t>(value);
        return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
    }
    void Restore() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST(DescriptorReserve, IsTakenAgainWholeOnlyWhenASocketStillFitsBesideIt) {
    DescriptorReserve reserve;
    reserve.Fill();
    ASSERT_EQ(reserve.Held(), static_cast<std::size_t>(kDescriptorReserve));
    reserve.TakeBack();
    EXPECT_EQ(reserve.Held(), static_cast<std::size_t>(kDescriptorReserve))
        << "held already: nothing more is taken";
    reserve.GiveBack();
    ASSERT_EQ(reserve.Held(), 0u);

    const DescriptorHoles holes;
    const int top = holes.Top();
    ASSERT_GE(top, 0);
    SoftLimit limit;
    struct Case {
        const char* name;
        int limitAbove;  // free numbers below the limit
        std::size_t held;
    };
    // Below the limit the last kDescriptorReserve numbers stay free for the toolkit; above
    // them the reserve must fit whole with one number left for the next socket.
    const Case cases[] = {
        {"no room at all", kDescriptorReserve, 0},
        {"room for part of it", kDescriptorReserve + 8, 0},
        {"room for it but for no socket", 2 * kDescriptorReserve, 0},
        {"room for it and a socket", 2 * kDescriptorReserve + 1,
         static_cast<std::size_t>(kDescriptorReserve)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(limit.Set(top + c.limitAbove));
        reserve.TakeBack();
        const std::size_t held = reserve.Held();
        limit.Restore();
        EXPECT_EQ(held, c.held);
    }
    // Taken again, it is there for the next shortage.
    reserve.GiveBack();
    EXPECT_EQ(reserve.Held(), 0u);
    reserve.TakeBack();
    EXPECT_EQ(reserve.Held(), static_cast<std::size_t>(kDescriptorReserve));
}

}  // namespace
