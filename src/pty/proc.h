#pragma once
// The system's process table, read from /proc.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace ormavel::proc {

/// Every process id of the system (positive ids only), in the order /proc lists them.
[[nodiscard]] std::vector<pid_t> all_pids();

/// pid -> parent pid for each of the pids whose status can be read.
[[nodiscard]] std::unordered_map<pid_t, pid_t> parent_pid_map(const std::vector<pid_t>& pids);

/// The process's arguments joined by one blank (ill-formed UTF-8 replaced); nothing for a process
/// that cannot be read, has no arguments (kernel threads, zombies) or only white space.
[[nodiscard]] std::optional<std::string> command_line(pid_t pid);

/// The same arguments each quoted for the shell where it needs it, so the line keeps its
/// argument boundaries when typed back; nothing where command_line gives nothing.
[[nodiscard]] std::optional<std::string> quoted_command_line(pid_t pid);

/// The process's program: its first argument without the folder ("/usr/bin/sleep" gives "sleep");
/// nothing where command_line gives nothing.
[[nodiscard]] std::optional<std::string> program_name(pid_t pid);

/// The process's working folder (/proc/PID/cwd); nothing when it cannot be read (another user's
/// process, an ended one) or is not valid UTF-8.
[[nodiscard]] std::optional<std::string> working_folder(pid_t pid);

/// What one pass over /proc/PID/stat tells of a process.
struct ProcessFacts {
  pid_t parent = 0;
  std::uint64_t started_at = 0;  ///< Unix seconds; 0 when the boot time is unknown
  std::uint64_t cpu_ns = 0;      ///< user plus system time
  std::uint64_t rss_bytes = 0;
};

/// Every readable process of the system; one that ends or hides while being read is left out.
using ProcessTable = std::unordered_map<pid_t, ProcessFacts>;
[[nodiscard]] ProcessTable process_table();

/// The foreground process group of the process's controlling terminal (tpgid), as tcgetpgrp on
/// that terminal answers; nothing for a process without one or that cannot be read.
[[nodiscard]] std::optional<pid_t> terminal_foreground(pid_t pid);

/// The process's proportional set size (shared pages split among their users) from
/// /proc/PID/smaps_rollup; nothing when the kernel does not show it (another user's process).
[[nodiscard]] std::optional<std::uint64_t> pss_bytes(pid_t pid);

}  // namespace ormavel::proc
