#pragma once
// Where Claude Code keeps its files under the home folder. Ids and folders read from its files
// or a command line become path parts only through these rules.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ormavel::claude {

/// [A-Za-z0-9_-]{1,128}: a session id that can name a file.
[[nodiscard]] bool valid_session_id(std::string_view id);

/// $HOME/.claude, or nothing when HOME is unset or empty.
[[nodiscard]] std::optional<std::filesystem::path> claude_home(const char* home);

/// Claude Code's project folder name for a working folder: every character but ASCII letters and
/// digits made "-". None for a folder that is relative, "." or "..".
[[nodiscard]] std::optional<std::string> claude_project_name(const std::string& cwd);

/// The names to try for a working folder: its canonical path with the slashes made "-" (which
/// keeps dots and underscores), then Claude Code's own name when that differs.
[[nodiscard]] std::vector<std::string> project_names(const std::string& cwd);

/// The transcript <id>.jsonl: under the given project names first, else under the first project
/// folder (in listing order) that holds it.
[[nodiscard]] std::optional<std::filesystem::path> find_transcript(const std::filesystem::path& claude,
                                                                   const std::vector<std::string>& projects,
                                                                   const std::string& id);

}  // namespace ormavel::claude
