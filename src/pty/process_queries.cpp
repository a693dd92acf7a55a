/*
 * Answers which shells are alive and what runs in them. live_shells gathers the daemon's shells
 * and then the direct sessions; runs_program picks out the busy ones, and /proc supplies their
 * names, command lines and folders. The list is a snapshot, so a process may end before its pid is
 * looked up; its row is then left out.
 */
#include "pty/process_queries.h"

#include <unistd.h>


#include "pty/daemon_link.h"
#include "pty/proc.h"

namespace ormavel::pty::io {
namespace {

std::vector<LiveShell> daemon_shells() {
  std::vector<LiveShell> shells;
  if (auto* link = daemon::LINK.get()) {
    for (const auto& [id, pid] : link->pids()) {
      const auto shell = static_cast<pid_t>(pid);
      shells.push_back({id, shell, proc::terminal_foreground(shell)});
    }
  }
  return shells;
}

/// Appends the live direct sessions that `keep` takes, in the table's order.
template <typename Keep>
void add_direct_shells(PtyManager& manager, Keep keep, std::vector<LiveShell>& shells) {
  manager.with_sessions([&](SessionTable& sessions) {
    for (const auto& [id, session] : sessions) {
      // Tested first, so a session that is not wanted is neither reaped nor asked for its group.
      if (!keep(*session)) continue;
      // An ended shell is reaped here if nobody has yet; after that its pid is free for reuse.
      if (!session->child || session->child->pid() <= 0 || session->child->try_wait()) continue;
      // The session's own descriptor can be asked directly; for daemon shells the group comes from
      // /proc. A failure gives -1 and is stored as nothing.
      const pid_t group = ::tcgetpgrp(session->child->master_fd());
      shells.push_back({id, session->child->pid(), group > 0 ? std::optional(group) : std::nullopt});
    }
  });
}

}  // namespace

std::vector<LiveShell> live_shells(PtyManager& manager) {
  std::vector<LiveShell> shells = daemon_shells();
  add_direct_shells(manager, [](const PtySession&) { return true; }, shells);
  return shells;
}

std::unordered_map<pid_t, std::uint32_t> shell_pids(PtyManager& manager) {
  std::unordered_map<pid_t, std::uint32_t> ids;
  // Direct sessions come last and win over a daemon entry with the same pid.
  for (const LiveShell& s : live_shells(manager)) ids[s.shell] = s.id;
  return ids;
}

// A shell waiting at its prompt holds the terminal with its own group: shell 500 with foreground
// 500 is idle, with foreground 612 it runs a program. An unknown foreground counts as idle.
bool runs_program(const LiveShell& shell) { return shell.foreground && *shell.foreground != shell.shell; }

std::vector<std::uint32_t> busy_ids(PtyManager& manager) {
  std::vector<std::uint32_t> busy;
  for (const LiveShell& s : live_shells(manager)) {
    if (runs_program(s)) busy.push_back(s.id);
  }
  return busy;
}

std::vector<std::string> programs_of_window(PtyManager& manager, std::string_view window_label) {
  std::vector<LiveShell> shells;
  add_direct_shells(manager, [window_label](const PtySession& s) { return s.window_label == window_label; }, shells);
  std::vector<std::string> programs;
  for (const auto& [id, group] : foreground_pids(shells)) {
    // A group's id is the pid of its leader; once the leader has ended there is no name, and the
    // program is left out.
    if (auto name = proc::program_name(group)) programs.push_back(std::move(*name));
  }
  return programs;
}

std::optional<std::string> shell_folder(PtyManager& manager, std::uint32_t id) {
  for (const LiveShell& s : live_shells(manager)) {
    // The first match settles the answer, even when its folder cannot be read.
    if (s.id == id) return proc::working_folder(s.shell);
  }
  return std::nullopt;
}

std::vector<std::pair<std::uint32_t, pid_t>> foreground_pids(const std::vector<LiveShell>& shells) {
  std::vector<std::pair<std::uint32_t, pid_t>> pairs;
  for (const LiveShell& s : shells) {
    if (runs_program(s)) pairs.emplace_back(s.id, *s.foreground);
  }
  return pairs;
}

std::vector<ForegroundCommand> foreground_commands(const std::vector<std::pair<std::uint32_t, pid_t>>& pairs) {
  std::vector<ForegroundCommand> rows;
  for (const auto& [id, pid] : pairs) {
    if (auto command = proc::quoted_command_line(pid)) rows.push_back({id, std::move(*command)});
  }
  return rows;
}

host::Json to_json(const ForegroundCommand& row) { return {{"id", row.id}, {"command", row.command}}; }

}  // namespace ormavel::pty::io
