/*
 * Checks the day arithmetic on its own and then runs one table of texts through both readings.
 * Each row states both expected results side by side, so a change in one reading that leaks into
 * the other shows up at once.
 */
#include "claude/claude_time.h"

#include <gtest/gtest.h>

#include <optional>

namespace ormavel::claude {
namespace {

// 20519 days of 86'400'000 ms plus 32'701'000 ms for 09:05:01; the table uses that second figure
// again for rows with another date.
constexpr std::int64_t kBase = 1'772'874'301'000;  // 2026-03-07T09:05:01Z

TEST(ClaudeTime, DaysFromCivil) {
  EXPECT_EQ(days_from_civil(1970, 1, 1), 0);
  // The first day of a 400-year era in the March-based count, where a slip in the era arithmetic
  // would show.
  EXPECT_EQ(days_from_civil(2000, 3, 1), 11'017);
  EXPECT_EQ(days_from_civil(1969, 12, 31), -1);
  // Ties the leap day to the day after it without relying on an absolute number.
  EXPECT_EQ(days_from_civil(2024, 2, 29) + 1, days_from_civil(2024, 3, 1));
}

TEST(ClaudeTime, TheTwoReadingsDifferOnlyInTheFraction) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> freshness;  // digits up to three, padded
    std::optional<std::int64_t> links;      // exactly three bytes
  };
  // Rows up to the zone offsets vary the fraction and what follows it. The later ones cover signed
  // years, a time before 1970 that must come out negative, a month of 13 that counts on into the
  // next year, and separators or fields that are refused.
  const Case cases[] = {
      {"2026-03-07T09:05:01Z", kBase, kBase},
      {"2026-03-07T09:05:01", kBase, kBase},
      {"2026-03-07T09:05:01.5Z", kBase + 500, kBase},
      {"2026-03-07T09:05:01.123456Z", kBase + 123, kBase + 123},
      {"2026-03-07T09:05:01.Z", kBase, kBase},
      {"2026-03-07T09:05:01.12", kBase + 120, kBase},
      {"2026-03-07T09:05:01.1x3Z", kBase + 100, kBase},
      {"2026-03-07T09:05:01.250+09:00", kBase + 250, kBase + 250},  // the zone is ignored
      {"2026-03-07T09:05:01+09:00", kBase, kBase},
      {"+026-03-07T09:05:01Z", days_from_civil(26, 3, 7) * 86'400'000 + 32'701'000, days_from_civil(26, 3, 7) * 86'400'000 + 32'701'000},
      {"1969-12-31T23:59:59.000Z", -1000, -1000},
      {"2026-13-07T09:05:01Z", days_from_civil(2026, 13, 7) * 86'400'000 + 32'701'000, days_from_civil(2026, 13, 7) * 86'400'000 + 32'701'000},
      {"2026-03-07 09:05:01Z", std::nullopt, std::nullopt},
      {"2026/03/07T09:05:01Z", std::nullopt, std::nullopt},
      {"2026-03-07T09:05:0", std::nullopt, std::nullopt},
      {"2026-03-07T09:x5:01Z", std::nullopt, std::nullopt},
      {"2026-03-07T09:-:01Z", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"-026-03-07T09:05:01Z", days_from_civil(-26, 3, 7) * 86'400'000 + 32'701'000, days_from_civil(-26, 3, 7) * 86'400'000 + 32'701'000},
      {"--26-03-07T09:05:01Z", std::nullopt, std::nullopt},  // one sign at most
      {"+-26-03-07T09:05:01Z", std::nullopt, std::nullopt},
  };
  // Streaming the text into each expectation identifies the failing row, and the loop goes on to
  // the rest.
  for (const Case& c : cases) {
    EXPECT_EQ(transcript_time_ms(c.text), c.freshness) << c.text;
    EXPECT_EQ(message_time_ms(c.text), c.links) << c.text;
  }
}

}  // namespace
}  // namespace ormavel::claude
