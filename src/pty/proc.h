#pragma once
// The system's process table, read from /proc.
#include <sys/types.h>

#include <unordered_map>
#include <vector>

namespace ormavel::proc {

/// Every process id of the system (positive ids only), in the order /proc lists them.
[[nodiscard]] std::vector<pid_t> all_pids();

/// pid -> parent pid for each of the pids whose status can be read.
[[nodiscard]] std::unordered_map<pid_t, pid_t> parent_pid_map(const std::vector<pid_t>& pids);

}  // namespace ormavel::proc
