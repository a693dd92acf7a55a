/*
 * Turns a home folder, a working folder and a session id into paths below .claude. The likely
 * project folder names are worked out from the working folder, and the transcript search tries
 * those before it lists the other project folders. Unusable input and file system errors both end
 * in an empty result or a fallback.
 */
#include "claude/claude_paths.h"

#include <algorithm>
#include <system_error>

namespace ormavel::claude {
namespace fs = std::filesystem;

// Dots and slashes are outside the set, so an id cannot name a parent folder or add a path level.
bool valid_session_id(std::string_view id) {
  return !id.empty() && id.size() <= 128 && std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::optional<fs::path> claude_home(const char* home) {
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / ".claude";
}

std::optional<std::string> claude_project_name(const std::string& cwd) {
  if (cwd.empty() || cwd.front() != '/') return std::nullopt;
  std::string name = cwd;
  // Works on bytes, so a two-byte UTF-8 letter becomes two dashes.
  for (char& c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) c = '-';
  }
  return name;
}

std::vector<std::string> project_names(const std::string& cwd) {
  const auto claude_style = claude_project_name(cwd);
  if (!claude_style) return {};
  std::error_code error;
  const fs::path canonical = fs::canonical(cwd, error);
  // canonical() needs an existing folder; for one that is gone the path is used as given. Links
  // are resolved for this name only, while the other name comes from the path as passed in.
  std::string slashes_only = error ? cwd : canonical.string();
  std::replace(slashes_only.begin(), slashes_only.end(), '/', '-');
  std::vector<std::string> names{slashes_only};
  if (*claude_style != slashes_only) names.push_back(*claude_style);
  return names;
}

std::optional<fs::path> find_transcript(const fs::path& claude, const std::vector<std::string>& projects,
                                        const std::string& id) {
  // Must come before the id is joined into a path.
  if (!valid_session_id(id)) return std::nullopt;
  const fs::path file = id + ".jsonl";
  const fs::path root = claude / "projects";
  std::error_code error;
  for (const std::string& project : projects) {
    if (fs::is_regular_file(root / project / file, error)) return root / project / file;
  }
  // A miss inside the loop may set error, but a successful increment clears it before the
  // condition is read, so only a failed listing ends the search early.
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (fs::is_regular_file(it->path() / file, error)) return it->path() / file;
  }
  return std::nullopt;
}

}  // namespace ormavel::claude
