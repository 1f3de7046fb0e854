// The one bounded reader every binary format goes through.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "base/bytes/byte_reader.h"

namespace qv {
namespace {

const std::uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x3F, 0x80, 0x00, 0x00};

TEST(ByteReader, ReadsBothByteOrders) {
    ByteReader le(kBytes, sizeof kBytes);
    EXPECT_EQ(le.u16(), 0x0201);
    EXPECT_EQ(le.u32(), 0x06050403u);
    EXPECT_EQ(le.i16(), 0x0807);
    EXPECT_EQ(le.position(), 8u);
    ByteReader be(kBytes, sizeof kBytes);
    EXPECT_EQ(be.u16be(), 0x0102);
    EXPECT_EQ(be.u32be(), 0x03040506u);
    be.skip(2);
    EXPECT_EQ(be.f32be(), 1.0f);
    EXPECT_TRUE(be.atEnd());
    EXPECT_FALSE(be.failed());
    ByteReader wide(kBytes, sizeof kBytes);
    EXPECT_EQ(wide.u64(), 0x0807060504030201ull);
}

// A read past the end fails, gives 0, moves nothing, and every later read fails too, even one that
// would have fitted.
TEST(ByteReader, FailureIsSticky) {
    ByteReader r(kBytes, 3);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.position(), 0u);
    EXPECT_EQ(r.remaining(), 0u);
    EXPECT_EQ(r.u8(), 0);
    EXPECT_FALSE(r.skip(1));
    EXPECT_FALSE(r.holds(0, 1));
}

TEST(ByteReader, HoldsNeverOverflows) {
    ByteReader r(kBytes, sizeof kBytes);
    EXPECT_TRUE(r.holds(3, 4));
    EXPECT_FALSE(r.holds(4, 4));
    EXPECT_FALSE(r.holds(std::numeric_limits<std::uint64_t>::max(), 16));  // the product wraps to a small number
    EXPECT_FALSE(r.holds(0x4000000000000001ull, 4));
    EXPECT_TRUE(r.holds(std::numeric_limits<std::uint64_t>::max(), 0));
}

TEST(ByteReader, SubReadersSeeOnlyTheirRange) {
    ByteReader r(kBytes, sizeof kBytes);
    r.skip(2);
    ByteReader chunk = r.sub(4);
    EXPECT_EQ(r.position(), 6u);
    EXPECT_EQ(chunk.u32(), 0x06050403u);
    EXPECT_EQ(chunk.u8(), 0);
    EXPECT_TRUE(chunk.failed());
    EXPECT_FALSE(r.failed());  // the chunk's failure stays in the chunk

    ByteReader past = r.sub(7);  // only 6 remain
    EXPECT_TRUE(past.failed());
    EXPECT_TRUE(r.failed());
}

}  // namespace
}  // namespace qv
