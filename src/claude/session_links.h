#pragma once
// The live Claude Code sessions, each tied to the pane whose shell it runs under, and the
// messages they sent each other, read incrementally from their transcripts.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "claude/cross_message.h"
#include "claude/session_file.h"

namespace ormavel::claude {

struct ClaudeLinks {
  std::vector<ClaudeSession> sessions;
  std::vector<ClaudeMessage> messages;
};

/// What is read of the process table for one call.
struct ProcessView {
  std::unordered_map<pid_t, pid_t> parents;
  /// The process's raw arguments joined by blanks.
  std::function<std::optional<std::string>(pid_t)> command_line;
};
[[nodiscard]] ProcessView read_process_view();

/// The command line's first word is "claude" or ends with "/claude" or "/claude.js".
[[nodiscard]] bool is_claude_command(std::string_view command_line);

/// The session id of the pane whose shell the process descends from, walking at most 64 parents.
[[nodiscard]] std::optional<std::uint32_t> pane_of(pid_t pid, const std::unordered_map<pid_t, pid_t>& parents,
                                                   const std::unordered_map<pid_t, std::uint32_t>& shells);

/// How far each live session's transcript has been read and what it held.
class TranscriptScans {
 public:
  /// Every message of the session's transcript so far, reading only what was added since.
  std::vector<ClaudeMessage> messages_of(const ClaudeSession& session, const std::filesystem::path& claude);
  /// Forgets the sessions that are no longer alive.
  void keep_only(const std::set<std::string>& session_ids);

 private:
  struct FileScan {
    std::vector<ClaudeMessage> messages;
    std::optional<std::filesystem::path> path;
    std::uint64_t offset = 0;
  };
  /// False when the transcript cannot be opened.
  static bool read_new_lines(FileScan& scan, const std::string& receiver);

  std::mutex mutex_;
  std::map<std::string, FileScan> scans_;
};

[[nodiscard]] ClaudeLinks collect(const std::unordered_map<pid_t, std::uint32_t>& shells, const char* home,
                                  const ProcessView& processes, TranscriptScans& scans);

[[nodiscard]] nlohmann::json to_json(const ClaudeLinks& links);

}  // namespace ormavel::claude
