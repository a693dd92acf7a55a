#pragma once
// The terminal log: one plain-text file per profile and day under <data>/logs.noindex,
// appended to by the panes and tidied by age, measured and cleared on request. Only the user
// may read the folders and files, and links in their place are refused.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "logs/noindex_dir.h"
#include "logs/outcome.h"

namespace ormavel::logs {

struct ProfileUsage {
  std::string name;  ///< the folder's name as stored
  std::uint64_t bytes = 0;
  std::uint32_t days = 0;
};

struct LogUsage {
  std::uint64_t total_bytes = 0;
  std::uint32_t file_count = 0;
  std::string dir;
  std::vector<ProfileUsage> profiles;  ///< largest first
};

/// <data>/logs.noindex, created (or moved from <data>/logs) when missing.
[[nodiscard]] Outcome<StoreDir> logs_dir(const std::filesystem::path& data_dir);

/// How large one profile's log of one day may grow, until the page gives its setting.
inline constexpr std::uint64_t kDefaultLogDayLimit = 256u << 20;
/// The line that ends a day's log which reached its limit; nothing is appended after it that day.
inline constexpr std::string_view kLogDayLimitLine =
    "[ormavel] この日のログは上限に達したため、残りは記録していません / "
    "This day's log reached its size limit; the rest of the day is not logged\n";

/// The limit the page set (its setting), for the sessions' logs; kDefaultLogDayLimit before.
void set_log_day_limit(std::uint64_t bytes);
[[nodiscard]] std::uint64_t log_day_limit();

/// Appends text unchanged to <profile>/<day>.log; empty text touches nothing. The text is
/// written whole or not at all (a failed write is cut off again), and the failure's message
/// is returned for the user. Text that would take the file past day_limit is not written: the
/// limit line is, once, and the day's later text is dropped without failing.
[[nodiscard]] Failure append_log(const std::filesystem::path& data_dir, std::string_view profile,
                                 std::string_view day, std::string_view text,
                                 std::uint64_t day_limit = kDefaultLogDayLimit);

/// Deletes day files last modified more than keep_days days before now; 0 keeps everything.
[[nodiscard]] Outcome<std::uint32_t> sweep_logs(const std::filesystem::path& data_dir, std::uint32_t keep_days,
                                                std::chrono::system_clock::time_point now);

[[nodiscard]] Outcome<LogUsage> log_usage(const std::filesystem::path& data_dir);

/// Deletes every profile folder; returns how many went.
[[nodiscard]] Outcome<std::uint32_t> clear_logs(const std::filesystem::path& data_dir);

}  // namespace ormavel::logs
