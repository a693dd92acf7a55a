/*
 * Reads a date and time from fixed positions in a text and turns it into milliseconds since 1970.
 * Both public readings share the same field parsing and day arithmetic and differ in how they take
 * the fraction. A malformed date or time gives nullopt, whereas a malformed fraction merely counts
 * for less or for zero.
 */
#include "claude/claude_time.h"

#include <charconv>

namespace ormavel::claude {
namespace {

/// A decimal field that may carry one leading "+" or "-".
std::optional<std::int64_t> field(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '+' || negative)) text.remove_prefix(1);
  // from_chars would take a second sign ("--12", "+-12").
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole field and fit 64 bits; "5x" stops early and is refused.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

struct Fields {
  std::int64_t year, month, day, hour, minute, second;
};

std::optional<Fields> date_and_time(std::string_view text) {
  // The length test comes first because it keeps the fixed index reads and substrings within the
  // text.
  if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T') return std::nullopt;
  const auto year = field(text.substr(0, 4)), month = field(text.substr(5, 2)), day = field(text.substr(8, 2));
  const auto hour = field(text.substr(11, 2)), minute = field(text.substr(14, 2)), second = field(text.substr(17, 2));
  if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
  return Fields{*year, *month, *day, *hour, *minute, *second};
}

std::int64_t to_ms(const Fields& f, std::int64_t ms) {
  return days_from_civil(f.year, f.month, f.day) * 86'400'000 + (f.hour * 3600 + f.minute * 60 + f.second) * 1000 + ms;
}

}  // namespace

// Years are counted from March, so January and February belong to the year before and a leap day
// falls at the end. For 2000-03-01 the era is 5 and the day within it 0, giving 5 * 146097 -
// 719468 = 11017.
std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day) {
  year -= month <= 2 ? 1 : 0;
  // Integer division rounds toward zero, so negative years are shifted first to round down: year
  // -1 gives -400 / 400 = -1, not 0.
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t year_of_era = year - era * 400;
  const std::int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146'097 + day_of_era - 719'468;
}

std::optional<std::int64_t> transcript_time_ms(std::string_view text) {
  const auto fields = date_and_time(text);
  if (!fields) return std::nullopt;
  std::int64_t ms = 0;
  if (text.size() > 19 && text[19] == '.') {
    int digits = 0;
    // Stops at the third digit or the first non-digit, and the loop after it fills up the places:
    // ".5" gives 500, ".1x3" gives 100 and ".123456" gives 123.
    for (std::size_t i = 20; i < text.size() && digits < 3 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
      ms = ms * 10 + (text[i] - '0');
    }
    for (; digits < 3; ++digits) ms *= 10;
  }
  return to_ms(*fields, ms);
}

std::optional<std::int64_t> message_time_ms(std::string_view text) {
  const auto fields = date_and_time(text);
  if (!fields) return std::nullopt;
  std::int64_t ms = 0;
  // Takes exactly three bytes or nothing: ".5Z" is too short and "1x3" is not a number, so both
  // count as 0 while the time itself stays valid.
  if (text.size() >= 23 && text[19] == '.') ms = field(text.substr(20, 3)).value_or(0);
  return to_ms(*fields, ms);
}

}  // namespace ormavel::claude
