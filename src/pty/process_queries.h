#pragma once
// What runs inside the sessions, asked of the process table: busy shells, foreground commands and
// the shells' process ids, for direct and daemon-hosted sessions alike. A session whose shell has
// ended is in no answer: its process id may already belong to another process.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/bridge.h"
#include "pty/pty_manager.h"

namespace ormavel::pty::io {

/// A session whose shell still runs.
struct LiveShell {
  std::uint32_t id = 0;
  pid_t shell = 0;
  /// The terminal's foreground process group; for a daemon-hosted shell, whose terminal the
  /// daemon holds, as the shell's process record tells it.
  std::optional<pid_t> foreground;
};

/// Daemon-hosted shells (in the link's order), then direct ones (in the table's order). Only the
/// table's lock is taken, and only while the direct sessions are read.
[[nodiscard]] std::vector<LiveShell> live_shells(PtyManager& manager);

/// Shell pid -> session id of every live session.
[[nodiscard]] std::unordered_map<pid_t, std::uint32_t> shell_pids(PtyManager& manager);

/// Whether the session's shell runs a program: its terminal's foreground group is another than
/// the shell's own, whatever the shell. Every busy question asks this.
[[nodiscard]] bool runs_program(const LiveShell& shell);

/// Ids of the sessions whose shell runs a program, daemon-hosted ones first.
[[nodiscard]] std::vector<std::uint32_t> busy_ids(PtyManager& manager);

/// The programs run by the window's direct sessions, one name per busy session in the table's
/// order: what closing the window would stop. Daemon-hosted sessions outlive their window.
[[nodiscard]] std::vector<std::string> programs_of_window(PtyManager& manager, std::string_view window_label);

/// The working folder of the session's shell, for shells that report none themselves; nothing for
/// an unknown or ended session or a folder that cannot be read.
[[nodiscard]] std::optional<std::string> shell_folder(PtyManager& manager, std::uint32_t id);

/// (session id, foreground group leader) of each session whose shell runs a program.
[[nodiscard]] std::vector<std::pair<std::uint32_t, pid_t>> foreground_pids(const std::vector<LiveShell>& shells);

struct ForegroundCommand {
  std::uint32_t id = 0;
  std::string command;  ///< the process's arguments, quoted for the shell where needed, joined by blanks
};

/// One row per pair whose process has a command line, in the pairs' order.
[[nodiscard]] std::vector<ForegroundCommand> foreground_commands(const std::vector<std::pair<std::uint32_t, pid_t>>& pairs);

[[nodiscard]] host::Json to_json(const ForegroundCommand& row);

}  // namespace ormavel::pty::io
