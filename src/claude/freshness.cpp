/*
 * Finds two times to be compared, both in milliseconds: when a profile's log was last modified,
 * and when the last message was recorded for a working folder. The second prefers the given
 * session's own transcript and falls back to scanning a project folder. Directory errors end a
 * scan quietly, leaving whatever was found until then.
 */
#include "claude/freshness.h"

#include <sys/stat.h>

#include <system_error>

#include "claude/claude_paths.h"
#include "claude/transcript.h"
#include "logs/utf8.h"

namespace ormavel::claude {
namespace fs = std::filesystem;

std::optional<NewestLog> newest_log(const fs::path& profile_folder) {
  std::optional<NewestLog> newest;
  std::error_code error;
  for (fs::directory_iterator it(profile_folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".log") continue;
    struct stat info {};
    // A file that can't be examined, for example one deleted since it was listed, is skipped and
    // the scan goes on.
    if (::stat(it->path().c_str(), &info) != 0) continue;
    // Nanoseconds are cut to whole milliseconds: 2 s and 1'999'999 ns give 2001.
    const std::int64_t at = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    if (!newest || at > newest->at) newest = NewestLog{at, logs::utf8::lossy(it->path().string())};
  }
  return newest;
}

std::optional<std::int64_t> claude_last_message(const char* home, const std::string& cwd,
                                                const std::optional<std::string>& session_id) {
  const auto claude = claude_home(home);
  if (!claude) return std::nullopt;
  const auto projects = project_names(cwd);
  if (session_id && valid_session_id(*session_id)) {
    if (const auto transcript = find_transcript(*claude, projects, *session_id)) {
      if (const auto at = last_message_ms(*transcript)) return at;
    }
  }
  std::error_code error;
  for (const std::string& project : projects) {
    const fs::path folder = *claude / "projects" / project;
    if (!fs::is_directory(folder, error)) continue;
    std::optional<std::int64_t> newest;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      if (it->path().extension() != ".jsonl") continue;
      if (const auto at = last_message_ms(it->path()); at && (!newest || *at > *newest)) newest = at;
    }
    // The first project folder that exists decides, even if its transcripts hold no message; later
    // names are not tried.
    return newest;
  }
  return std::nullopt;
}

nlohmann::json to_json(const LogFreshness& f) {
  nlohmann::json json;
  // An absent time is written as null, so the key is there either way.
  json["claudeAt"] = f.claude_at ? nlohmann::json(*f.claude_at) : nullptr;
  json["ormavelAt"] = f.ormavel_at ? nlohmann::json(*f.ormavel_at) : nullptr;
  json["ormavelPath"] = f.ormavel_path ? nlohmann::json(*f.ormavel_path) : nullptr;
  return json;
}

}  // namespace ormavel::claude
