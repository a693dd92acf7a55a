#include "pty/process_stats.h"

#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "pty/proc.h"

namespace ormavel::pty::memory {
namespace {

using Clock = std::chrono::steady_clock;
using Children = std::unordered_map<pid_t, std::vector<pid_t>>;

/// The previous call's instant and each session's CPU total then: one sample for the whole
/// application, so every call measures from whichever call came before it.
struct CpuSample {
  Clock::time_point at;
  std::map<std::uint32_t, std::uint64_t> totals;
};
std::mutex last_cpu_mutex;
std::optional<CpuSample> last_cpu;

/// The shell and every process below it. A pid can be reused while the table is read, which
/// could close a loop: each process is visited once.
std::vector<pid_t> tree_of(pid_t shell, const Children& children) {
  std::vector<pid_t> tree, stack{shell};
  std::unordered_set<pid_t> seen{shell};
  while (!stack.empty()) {
    const pid_t pid = stack.back();
    stack.pop_back();
    tree.push_back(pid);
    if (const auto it = children.find(pid); it != children.end()) {
      for (const pid_t child : it->second) {
        if (seen.insert(child).second) stack.push_back(child);
      }
    }
  }
  return tree;
}

/// Each session's CPU percent since the previous sample, which this call's totals replace.
std::vector<double> cpu_percents(const std::vector<io::LiveShell>& shells, const std::vector<std::uint64_t>& totals) {
  std::vector<double> percents(shells.size(), 0.0);
  std::lock_guard lock(last_cpu_mutex);
  const auto now = Clock::now();
  if (last_cpu) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_cpu->at).count();
    for (std::size_t i = 0; elapsed > 0 && i < shells.size(); ++i) {
      const auto before = last_cpu->totals.find(shells[i].id);
      // A tree whose total went down (a process ended) counts nothing, never a negative share.
      if (before == last_cpu->totals.end() || before->second > totals[i]) continue;
      const double share = static_cast<double>(totals[i] - before->second) / static_cast<double>(elapsed);
      percents[i] = std::round(share * 1000.0) / 10.0;
    }
  }
  CpuSample sample{now, {}};
  for (std::size_t i = 0; i < shells.size(); ++i) sample.totals[shells[i].id] = totals[i];
  last_cpu = std::move(sample);
  return percents;
}

}  // namespace

std::vector<PtyMemStat> stats_of(const std::vector<io::LiveShell>& shells) {
  const proc::ProcessTable table = proc::process_table();
  Children children;
  for (const auto& [pid, facts] : table) children[facts.parent].push_back(pid);

  std::vector<std::vector<pid_t>> trees;
  std::vector<std::uint64_t> totals;
  for (const io::LiveShell& s : shells) {
    trees.push_back(tree_of(s.shell, children));
    std::uint64_t total = 0;
    for (const pid_t pid : trees.back()) {
      if (const auto it = table.find(pid); it != table.end()) total += it->second.cpu_ns;
    }
    totals.push_back(total);
  }
  const std::vector<double> percents = cpu_percents(shells, totals);

  std::vector<PtyMemStat> rows;
  for (std::size_t i = 0; i < shells.size(); ++i) {
    const io::LiveShell& s = shells[i];
    PtyMemStat row{.id = s.id, .cpu_percent = percents[i]};
    for (const pid_t pid : trees[i]) {
      const auto it = table.find(pid);
      if (it == table.end()) continue;
      // The PSS walks the process's page tables: read only for the sessions' own processes.
      const std::uint64_t bytes = proc::pss_bytes(pid).value_or(it->second.rss_bytes);
      if (bytes == 0) continue;
      row.rss_bytes += bytes;
      ++row.process_count;
    }
    std::optional<pid_t> foreground = s.foreground;
    if (foreground == s.shell || (foreground && !table.contains(*foreground))) foreground.reset();
    if (const auto it = table.find(foreground.value_or(s.shell)); it != table.end()) row.started_at = it->second.started_at;
    rows.push_back(row);
  }
  return rows;
}

host::Json to_json(const PtyMemStat& row) {
  return {{"id", row.id},
          {"rssBytes", row.rss_bytes},
          {"cpuPercent", row.cpu_percent},
          {"processCount", row.process_count},
          {"startedAt", row.started_at}};
}

}  // namespace ormavel::pty::memory
