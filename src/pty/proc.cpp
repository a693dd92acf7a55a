/*
 * Reads /proc afresh on each call and turns its text into numbers and strings. Status lines go
 * through read_file, stat_fields and number; the three argument readers share raw_arguments, so
 * they agree on which processes have no arguments. A process may end between being listed and
 * being read, so an unreadable or malformed entry gives nothing and is skipped in the tables.
 */
#include "pty/proc.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string_view>

#include "base/owned_fd.h"
#include "codec/utf8.h"
#include "logs/utf8.h"
#include "pty/shell_quote.h"

namespace ormavel::proc {
namespace {

// Accepts the text only as a whole: "12" gives 12, while "12 ", an empty text and a value out of
// the type's range give nothing.
template <typename Number>
std::optional<Number> number(std::string_view text) {
  Number value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string proc_path(pid_t pid, std::string_view file) {
  return "/proc/" + std::to_string(pid) + "/" + std::string(file);
}

/// The whole file, or nothing when it cannot be opened; /proc files report no size, so it is
/// read until the end.
std::optional<std::string> read_file(const std::string& path) {
  const base::OwnedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  std::array<char, 4096> chunk;
  for (;;) {
    const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
    // The process may end between the open and a read; what was read so far is dropped, so callers
    // never parse half a file.
    if (got < 0) return std::nullopt;
    if (got == 0) return text;
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
}

/// The fields of /proc/PID/stat after the command name, which may hold blanks and ')' itself:
/// fields[0] is the state, fields[1] the parent (field 4 of proc(5)), and so on.
std::vector<std::string_view> stat_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  // The last ')' ends the name: "7 (a) b) S 1" yields "S" and "1", where the first one would yield
  // "b)" as well.
  const std::size_t name_end = line.rfind(')');
  if (name_end == std::string_view::npos) return fields;
  std::size_t at = name_end + 1;
  while (at < line.size()) {
    const std::size_t start = line.find_first_not_of(" \n", at);
    if (start == std::string_view::npos) break;
    // When no separator follows, npos exceeds the size and the field ends with the line.
    const std::size_t end = std::min(line.find_first_of(" \n", start), line.size());
    fields.push_back(line.substr(start, end - start));
    at = end;
  }
  return fields;
}

// Positions in stat_fields (proc(5) field number minus 3).
constexpr std::size_t kParent = 1, kTerminalGroup = 5, kUserTime = 11, kSystemTime = 12, kStartTime = 19, kRssPages = 21;

std::optional<ProcessFacts> facts_of(pid_t pid, std::uint64_t boot_seconds) {
  const auto line = read_file(proc_path(pid, "stat"));
  if (!line) return std::nullopt;
  const auto fields = stat_fields(*line);
  // kRssPages is the highest position used, so this one check makes the indexes below valid.
  if (fields.size() <= kRssPages) return std::nullopt;
  const auto parent = number<pid_t>(fields[kParent]);
  const auto user = number<std::uint64_t>(fields[kUserTime]);
  const auto system = number<std::uint64_t>(fields[kSystemTime]);
  const auto start = number<std::uint64_t>(fields[kStartTime]);
  const auto rss = number<std::int64_t>(fields[kRssPages]);
  if (!parent || !user || !system || !start || !rss) return std::nullopt;
  static const auto ticks = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
  static const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  ProcessFacts facts;
  facts.parent = *parent;
  // At 100 ticks a second one tick is 10,000,000 ns, so 250 user and 50 system ticks give 3
  // seconds.
  facts.cpu_ns = (*user + *system) * (1'000'000'000 / ticks);
  // At 100 ticks a second a start of 1234 ticks adds 12 whole seconds. An unknown boot time gives
  // 0 rather than a moment shortly after 1970.
  facts.started_at = boot_seconds ? boot_seconds + *start / ticks : 0;
  // The count is parsed as signed, so a negative one becomes 0 instead of a huge product.
  facts.rss_bytes = *rss > 0 ? static_cast<std::uint64_t>(*rss) * page : 0;
  return facts;
}

/// The boot time in Unix seconds ("btime" of /proc/stat), 0 when unreadable.
std::uint64_t boot_seconds() {
  std::ifstream stat("/proc/stat");
  for (std::string line; std::getline(stat, line);) {
    if (line.starts_with("btime ")) return number<std::uint64_t>(std::string_view(line).substr(6)).value_or(0);
  }
  return 0;
}

}  // namespace

std::vector<pid_t> all_pids() {
  std::vector<pid_t> pids;
  // The folder is closed on return; unique_ptr skips the closing when opendir gave null.
  const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir("/proc"), ::closedir);
  if (!folder) return pids;
  while (const dirent* entry = ::readdir(folder.get())) {
    // Names such as "self" fail the parse, which leaves the process folders.
    if (const auto pid = number<pid_t>(entry->d_name); pid && *pid > 0) pids.push_back(*pid);
  }
  return pids;
}

std::unordered_map<pid_t, pid_t> parent_pid_map(const std::vector<pid_t>& pids) {
  std::unordered_map<pid_t, pid_t> parents;
  for (const pid_t pid : pids) {
    const auto line = read_file(proc_path(pid, "stat"));
    if (!line) continue;
    const auto fields = stat_fields(*line);
    if (fields.size() <= kParent) continue;
    // A pid that cannot be read gets no entry, so a missing key means unknown, not parentless.
    if (const auto parent = number<pid_t>(fields[kParent])) parents.emplace(pid, *parent);
  }
  return parents;
}

namespace {

/// The raw NUL-separated arguments; nothing when unreadable, empty or white space only.
std::optional<std::string> raw_arguments(pid_t pid) {
  auto arguments = read_file(proc_path(pid, "cmdline"));
  if (!arguments) return std::nullopt;
  // A NUL ends each argument; a process that rewrote its arguments may pad them with more NULs,
  // or leave out the last one.
  arguments->erase(arguments->find_last_not_of('\0') + 1);
  // The length is given because the set itself holds a NUL, where a plain C string would end. Text
  // of NULs alone is already empty here: npos + 1 is 0, so the erase took everything.
  if (arguments->find_first_not_of(std::string_view(" \t\n\v\f\r\0", 7)) == std::string::npos) return std::nullopt;
  return arguments;
}

}  // namespace

std::optional<std::string> working_folder(pid_t pid) {
  std::error_code error;
  const auto folder = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/cwd", error);
  // An ill-formed path is refused, not repaired: with characters replaced it would name another
  // folder.
  if (error || !folder.is_absolute() || !codec::is_valid_utf8(folder.native())) return std::nullopt;
  return folder.native();
}

std::optional<std::string> command_line(pid_t pid) {
  auto arguments = raw_arguments(pid);
  if (!arguments) return std::nullopt;
  // The trailing NULs are gone, so blanks appear only between arguments.
  std::replace(arguments->begin(), arguments->end(), '\0', ' ');
  return logs::utf8::lossy(*arguments);
}

std::optional<std::string> quoted_command_line(pid_t pid) {
  const auto arguments = raw_arguments(pid);
  if (!arguments) return std::nullopt;
  std::string quoted;
  // The bound includes the size, so the last argument, which has no NUL after it, is quoted too.
  // For "a\0\0b" the starts are 0, 2 and 3, so the empty argument in the middle is quoted as well;
  // then start is 5, past the size of 4, and the loop ends.
  for (std::size_t start = 0; start <= arguments->size();) {
    const std::size_t end = std::min(arguments->find('\0', start), arguments->size());
    if (!quoted.empty()) quoted += ' ';
    quoted += pty::shell_quote(std::string_view(*arguments).substr(start, end - start));
    start = end + 1;
  }
  return logs::utf8::lossy(quoted);
}

std::optional<std::string> program_name(pid_t pid) {
  const auto arguments = raw_arguments(pid);
  if (!arguments) return std::nullopt;
  const std::string_view program = std::string_view(*arguments).substr(0, arguments->find('\0'));
  // Without a slash npos + 1 is 0 and the whole text is the name; "/bin/" leaves an empty name,
  // which is refused.
  const std::string_view name = program.substr(program.find_last_of('/') + 1);
  if (name.empty()) return std::nullopt;
  return logs::utf8::lossy(name);
}

ProcessTable process_table() {
  // Read once for the pass, so each start time is counted from the same boot time.
  const std::uint64_t boot = boot_seconds();
  ProcessTable table;
  for (const pid_t pid : all_pids()) {
    if (const auto facts = facts_of(pid, boot)) table.emplace(pid, *facts);
  }
  return table;
}

std::optional<pid_t> terminal_foreground(pid_t pid) {
  const auto line = read_file(proc_path(pid, "stat"));
  if (!line) return std::nullopt;
  const auto fields = stat_fields(*line);
  if (fields.size() <= kTerminalGroup) return std::nullopt;
  const auto group = number<pid_t>(fields[kTerminalGroup]);
  // The kernel shows -1 for a process without a controlling terminal.
  return group && *group > 0 ? group : std::nullopt;
}

std::optional<std::uint64_t> pss_bytes(pid_t pid) {
  std::ifstream rollup(proc_path(pid, "smaps_rollup"));
  for (std::string line; std::getline(rollup, line);) {
    if (!line.starts_with("Pss:")) continue;
    std::string_view rest = std::string_view(line).substr(4);
    // "Pss:   12 kB" loses its blanks here and its unit on the next line, leaving "12", which
    // makes 12288 bytes.
    rest.remove_prefix(std::min(rest.find_first_not_of(' '), rest.size()));
    rest = rest.substr(0, rest.find(' '));  // "NNN kB"
    if (const auto kib = number<std::uint64_t>(rest)) return *kib * 1024;
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace ormavel::proc
