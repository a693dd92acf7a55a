#pragma once
// Memory and CPU use of each session's shell and every process below it.
#include <cstdint>
#include <vector>

#include "host/bridge.h"
#include "pty/process_queries.h"

namespace ormavel::pty::memory {

/// One row of pty_memory_stats.
struct PtyMemStat {
  std::uint32_t id = 0;
  /// Sum over the tree of each process's proportional set size (PSS, from smaps_rollup: shared
  /// pages split among the processes that map them), or its resident set size where the kernel
  /// does not show the PSS. The page knows the figure under this name.
  std::uint64_t rss_bytes = 0;
  /// CPU time of the tree since the previous call (of any caller), in percent of one core to one
  /// decimal; 0 on the first call.
  double cpu_percent = 0;
  std::uint32_t process_count = 0;  ///< processes of the tree (the shell included) whose memory was read
  /// Unix seconds: start of the foreground process (a daemon-hosted shell's latest child), else of
  /// the shell; 0 when unreadable.
  std::uint64_t started_at = 0;
};

/// One row per shell, in order, from one pass over the process table.
[[nodiscard]] std::vector<PtyMemStat> stats_of(const std::vector<io::LiveShell>& shells);

[[nodiscard]] host::Json to_json(const PtyMemStat& row);

}  // namespace ormavel::pty::memory
