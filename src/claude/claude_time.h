#pragma once
// Time texts of Claude Code's transcripts ("2026-03-07T09:05:01.234Z"): the date and time are
// read at fixed byte positions and taken as UTC; whatever follows the fraction is ignored.
#include <cstdint>
#include <optional>
#include <string_view>

namespace ormavel::claude {

/// Days from 1970-01-01 to a proleptic Gregorian date; months and days outside their usual
/// range simply count on.
[[nodiscard]] std::int64_t days_from_civil(std::int64_t year, std::int64_t month, std::int64_t day);

/// The freshness check's reading: the fraction's first digits (up to three, padded with zeros).
[[nodiscard]] std::optional<std::int64_t> transcript_time_ms(std::string_view text);

/// The session links' reading: the fraction counts only when three bytes of it are there.
[[nodiscard]] std::optional<std::int64_t> message_time_ms(std::string_view text);

}  // namespace ormavel::claude
