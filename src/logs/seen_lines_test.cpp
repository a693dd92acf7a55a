/*
 * Feeds crafted keys and hashed lines to SeenLines and checks that a key's first meeting answers
 * false and later ones true. A Crowd makes its keys straight from an index, without hashing, so
 * they can pile up at chosen places, and one loop puts each crowd through the same checks.
 * Separate tests take the key of zeros and the memory used.
 */
#include "logs/seen_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace ormavel::logs {
namespace {

using Key = SeenLines::Key;

/// Keys that crowd the table in one way; low tells them apart.
struct Crowd {
  const char* name;
  // Must give distinct keys up to count + 99, since the last loop asks for 100 keys past the
  // count: the runs of 10 reach 2099 / 10 = 209 there, which still fits the 8 bits above the
  // shift.
  Key (*key)(std::uint64_t i);
  std::uint64_t count;
};

TEST(SeenLines, KeysAreToldApartHoweverTheyCrowd) {
  const Crowd crowds[] = {
      {"spread over the table", [](std::uint64_t i) { return Key{i * 0x9E3779B97F4A7C15u, i}; }, 100'000},
      {"one home for all", [](std::uint64_t i) { return Key{0x8000'0000'0000'0000u, i + 1}; }, 2'000},
      {"all at the last home, pushed past it", [](std::uint64_t i) { return Key{~std::uint64_t{0}, i + 1}; }, 2'000},
      {"all at the first home", [](std::uint64_t i) { return Key{0, i + 1}; }, 2'000},
      {"runs of 10 that share their home",
       [](std::uint64_t i) { return Key{(i / 10) << 56, i % 10 + 1}; }, 2'000},
      {"same low, neighbouring high", [](std::uint64_t i) { return Key{i, 5}; }, 1'000},
  };
  for (const Crowd& crowd : crowds) {
    std::vector<std::uint64_t> order(crowd.count);
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937_64(42));
    SeenLines seen;
    for (std::size_t n = 0; n < order.size(); ++n) {
      ASSERT_FALSE(seen.seen_before(crowd.key(order[n]))) << crowd.name << " key " << order[n];
      // Keys met before stay found as the table grows under them.
      ASSERT_TRUE(seen.seen_before(crowd.key(order[n / 2]))) << crowd.name << " key " << order[n / 2];
    }
    // Has to come before the loop over new keys, because seen_before adds each key it has not met.
    EXPECT_EQ(seen.size(), crowd.count) << crowd.name;
    for (const std::uint64_t i : order) ASSERT_TRUE(seen.seen_before(crowd.key(i))) << crowd.name << " key " << i;
    for (std::uint64_t i = crowd.count; i < crowd.count + 100; ++i)
      ASSERT_FALSE(seen.seen_before(crowd.key(i))) << crowd.name << " new key " << i;
  }
}

TEST(SeenLines, TheKeyOfAllZeroBitsIsRemembered) {
  SeenLines seen;
  EXPECT_FALSE(seen.seen_before(Key{}));
  EXPECT_TRUE(seen.seen_before(Key{}));
}

TEST(SeenLines, ManyDistinctLinesCostSixteenBytesAtAThirdFull) {
  constexpr std::size_t kLines = 300'000;
  SeenLines seen;
  std::size_t text_bytes = 0;
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string line = "-rw-r--r-- 1 root root 11429 Apr 22  2022 /usr/include/GL/glxtokens-" + std::to_string(i);
    text_bytes += line.size();
    ASSERT_FALSE(seen.seen_before(SeenLines::key(line))) << line;
  }
  for (std::size_t i = 0; i < kLines; ++i) {
    const std::string line = "-rw-r--r-- 1 root root 11429 Apr 22  2022 /usr/include/GL/glxtokens-" + std::to_string(i);
    ASSERT_TRUE(seen.seen_before(SeenLines::key(line))) << line;
  }
  EXPECT_EQ(seen.size(), kLines);
  EXPECT_LE(seen.bytes(), kLines * sizeof(Key) * 3 + 4096);
  // The tighter bound: the lines take about 22 million bytes, so the table must stay under about
  // 11 million, where the bound above allows 14.4 million.
  EXPECT_LT(seen.bytes(), text_bytes / 2);
}

}  // namespace
}  // namespace ormavel::logs
