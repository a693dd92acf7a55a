#pragma once
// Whether a profile's terminal log was written after Claude Code's last recorded message: the
// newest day file's time and path, and the transcript's last message time.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace ormavel::claude {

struct LogFreshness {
  std::optional<std::int64_t> claude_at;
  std::optional<std::int64_t> ormavel_at;   ///< set together with ormavel_path
  std::optional<std::string> ormavel_path;
};

struct NewestLog {
  std::int64_t at = 0;
  std::string path;
};

/// The newest "*.log" of a profile folder by modification time (the first listed of equals).
[[nodiscard]] std::optional<NewestLog> newest_log(const std::filesystem::path& profile_folder);

/// Claude Code's last message for a working folder: the session's transcript when the id is
/// given and valid and it has one, else the newest over the project folder's transcripts.
[[nodiscard]] std::optional<std::int64_t> claude_last_message(const char* home, const std::string& cwd,
                                                              const std::optional<std::string>& session_id);

[[nodiscard]] nlohmann::json to_json(const LogFreshness& freshness);

}  // namespace ormavel::claude
