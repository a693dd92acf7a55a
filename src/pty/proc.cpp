#include "pty/proc.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace ormavel::proc {
namespace {

std::optional<pid_t> number(std::string_view text) {
  pid_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value <= 0) return std::nullopt;
  return value;
}

/// The fourth field of /proc/PID/stat; the second (the command name) may hold blanks and ')'.
std::optional<pid_t> parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return std::nullopt;
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string::npos || name_end + 4 > line.size()) return std::nullopt;
  // ") S PPID ..."
  const std::string_view rest = std::string_view(line).substr(name_end + 4);
  pid_t parent = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
  if (error != std::errc()) return std::nullopt;
  return parent;
}

}  // namespace

std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", failed)) {
    if (const auto pid = number(entry.path().filename().native())) pids.push_back(*pid);
  }
  return pids;
}

std::unordered_map<pid_t, pid_t> parent_pid_map(const std::vector<pid_t>& pids) {
  std::unordered_map<pid_t, pid_t> parents;
  for (const pid_t pid : pids) {
    if (const auto parent = parent_of(pid)) parents.emplace(pid, *parent);
  }
  return parents;
}

}  // namespace ormavel::proc
