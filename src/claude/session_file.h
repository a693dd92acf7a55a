#pragma once
// Claude Code's file for one live session, $HOME/.claude/sessions/<n>.json.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ormavel::claude {

struct ClaudeSession {
  std::uint32_t pid = 0;
  std::string session_id;
  std::string name;
  std::string cwd;
  std::string status;
  std::int64_t started_at = 0;
  /// The terminal session whose shell the process runs under.
  std::optional<std::uint32_t> pty_id;
};

/// A session file's object; nothing without pid, sessionId and name of the right types, or
/// with a session id that cannot name a file.
[[nodiscard]] std::optional<ClaudeSession> read_session_file(std::string_view text);

}  // namespace ormavel::claude
