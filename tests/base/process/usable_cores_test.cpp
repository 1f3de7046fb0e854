#include <sched.h>

#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/process/usable_cores.h"

namespace {

// The cores of the calling thread's mask, in order.
std::vector<int> coresOfMask() {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof mask, &mask) != 0) return cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &mask)) cores.push_back(c);
    return cores;
}

// A thread held to the first `n` cores it may use counts those, not the machine's.
TEST(UsableCores, ThreadsCountTheCoresTheirMaskAllows) {
    const std::vector<int> cores = coresOfMask();
    ASSERT_FALSE(cores.empty());
    for (std::size_t n : {std::size_t{1}, std::size_t{2}}) {
        if (n > cores.size()) continue;
        unsigned counted = 0;
        std::thread([&] {
            cpu_set_t mask;
            CPU_ZERO(&mask);
            for (std::size_t i = 0; i < n; ++i) CPU_SET(cores[i], &mask);
            if (sched_setaffinity(0, sizeof mask, &mask) == 0) counted = qv::usableCoreCount();
        }).join();
        EXPECT_EQ(counted, n);
    }
}

}  // namespace
