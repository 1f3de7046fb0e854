#include "world/key_search.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace qv {
namespace {

struct Key {
    std::int32_t frame;
};

struct SearchCase {
    std::vector<std::int32_t> frames;
    std::int32_t length;
    std::int32_t frame;
    std::int32_t startKey;  // left by the previous search
    std::int32_t key;
    float fraction;
};

class KeySearchTable : public ::testing::TestWithParam<SearchCase> {};

TEST_P(KeySearchTable, FindsKeyAndFraction) {
    const SearchCase& c = GetParam();
    std::vector<Key> keys;
    for (std::int32_t f : c.frames) keys.push_back(Key{f});
    std::int32_t key = c.startKey;
    float fraction = -1;
    keySearch(keys.data(), static_cast<int>(keys.size()), c.frame, c.length, key, fraction);
    EXPECT_EQ(key, c.key);
    EXPECT_NEAR(fraction, c.fraction, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeySearchTable,
    ::testing::Values(
        // keys 0, 10, 20 in a motion of 30
        SearchCase{{0, 10, 20}, 30, 5, 0, 0, 0.5f}, SearchCase{{0, 10, 20}, 30, 0, 2, 0, 0.0f},
        SearchCase{{0, 10, 20}, 30, 10, 0, 1, 0.0f}, SearchCase{{0, 10, 20}, 30, 19, 0, 1, 0.9f},
        // past the last key: towards key 0 of the next repetition over 0 + 30 - 20 = 10 frames
        SearchCase{{0, 10, 20}, 30, 20, 0, 2, 0.0f}, SearchCase{{0, 10, 20}, 30, 25, 0, 2, 0.5f},
        SearchCase{{0, 10, 20}, 30, 29, 1, 2, 0.9f},
        // before the first key: still the wrap segment, (2 + 20 - 15) / (5 + 20 - 15)
        SearchCase{{5, 15}, 20, 2, 0, 1, 0.7f}, SearchCase{{5, 15}, 20, 0, 0, 1, 0.5f},
        SearchCase{{5, 15}, 20, 5, 1, 0, 0.0f}, SearchCase{{5, 15}, 20, 17, 0, 1, 0.2f},
        // a key index left over from a longer key list is replaced
        SearchCase{{5, 15}, 20, 2, 7, 1, 0.7f},
        // two keys at the same frame: the later one, no distance travelled
        SearchCase{{0, 10, 10, 20}, 30, 10, 0, 2, 0.0f},
        // one key or none: key 0, fraction 0
        SearchCase{{12}, 30, 3, 5, 0, 0.0f}, SearchCase{{}, 30, 3, 5, 0, 0.0f},
        // first key at 0 and last at the length: a frame set past the motion stays on the last key
        SearchCase{{0, 30}, 30, 30, 0, 1, 0.0f},
        // frames from a file at the ends of the 32-bit range
        SearchCase{{INT_MIN, INT_MAX}, INT_MAX, 0, 0, 0, 0.5f}));

}  // namespace
}  // namespace qv
