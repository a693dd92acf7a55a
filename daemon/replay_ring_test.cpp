/*
 * Compares the ring's contents with a computed byte pattern, at the default capacity with several
 * write sizes and at a tiny capacity before and after it fills.
 */
#include "daemon/replay_ring.h"

#include <numeric>

#include <gtest/gtest.h>

namespace ormaveld {
namespace {

std::vector<std::uint8_t> counting(std::size_t from, std::size_t count) {
  std::vector<std::uint8_t> bytes(count);
  // The factor 7 is odd, so the pattern repeats only after 256 positions and a shift by a few
  // bytes shows as a mismatch.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>((from + i) * 7);
  return bytes;
}

TEST(ReplayRing, KeepsExactlyTheNewestBytesWhateverTheWriteSizes) {
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{8192}, std::size_t{300000}}) {
    ReplayRing ring;
    std::size_t written = 0;
    while (written < 300000) {
      const std::size_t size = std::min(chunk, 300000 - written);
      ring.append(counting(written, size));
      written += size;
    }
    EXPECT_EQ(ring.copy(), counting(300000 - kReplayCapacity, kReplayCapacity)) << chunk;
    // Copying does not consume: a second attach replays the same bytes plus anything newer.
    ring.append(counting(300000, 5));
    EXPECT_EQ(ring.copy(), counting(300005 - kReplayCapacity, kReplayCapacity)) << chunk;
  }
}

TEST(ReplayRing, BelowCapacityKeepsEverythingAndGrowsOnlyThatFar) {
  ReplayRing ring(10);
  EXPECT_TRUE(ring.copy().empty());
  ring.append(counting(0, 4));
  ring.append(counting(4, 3));
  EXPECT_EQ(ring.copy(), counting(0, 7));
  // Seven bytes are held, so three of these six fill the storage and the other three overwrite
  // positions 0 to 2. Byte 3 is then the oldest.
  ring.append(counting(7, 6));
  EXPECT_EQ(ring.copy(), counting(3, 10));
  EXPECT_EQ(ring.size(), 10u);
}

}  // namespace
}  // namespace ormaveld
