// The one float-to-int conversion the script, the animation and the renderer share.
#include <gtest/gtest.h>

#include <climits>
#include <limits>

#include "anim/model_pools.h"
#include "world/truncate_to_int.h"

namespace qv {
namespace {

TEST(TruncateToInt, TowardZeroInsideTheRangeAndIndefiniteOutside) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const struct {
        float in;
        std::int32_t out;
    } cases[] = {
        {2.9f, 2},           {-2.9f, -2},          {-0.5f, 0},
        {2147483520.0f, 2147483520},  // the largest float below 2^31
        {-2147483648.0f, INT_MIN},    // -2^31 itself is in range
        {2147483648.0f, INT_MIN},     {-2147483904.0f, INT_MIN},
        {kNaN, INT_MIN},     {kInf, INT_MIN},      {-kInf, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(truncateToInt(c.in), c.out) << c.in;
}

// Packed colours read an indefinite channel as 0, whichever way it came out of range.
TEST(TruncateToInt, ColourChannelsOutOfRangeReadAsZero) {
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(packTruncatedColour(kNaN, kNaN, kNaN, kNaN), 0u);
    EXPECT_EQ(packTruncatedColour(3e9f, 255.5f, -3e9f, 3e9f), 0x0000FF00u);
    EXPECT_EQ(packTruncatedColour(300.0f, 1.9f, 0, 128.0f), 0x802C0100u);
}

}  // namespace
}  // namespace qv
