#include "logs/log_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>

#include "logs/file_io.h"
#include "logs/private_files.h"
#include "logs/safe_name.h"

namespace ormavel::logs {
namespace fs = std::filesystem;
namespace {

bool is_day_file(const fs::path& path) { return path.extension() == ".log"; }

/// Real folders among the entries of dir; links are not followed out of the log root.
std::vector<fs::path> subfolders(const fs::path& dir) {
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec) && !it->is_symlink(ec)) folders.push_back(it->path());
  return folders;
}

/// Calls fn(path, stat) for each day file of folder whose metadata can be read (links not followed).
template <typename Fn>
void for_each_day_file(const fs::path& folder, Fn fn) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    struct stat st {};
    if (is_day_file(path) && ::lstat(path.c_str(), &st) == 0) fn(path, st);
  }
}

std::atomic<std::uint64_t> day_limit_setting{kDefaultLogDayLimit};

/// The last bytes of the file, as many as fit `tail` (fewer when the file is shorter).
std::string_view read_tail(int fd, off_t size, std::string& tail) {
  const auto length = std::min<off_t>(size, static_cast<off_t>(tail.size()));
  const ssize_t got = ::pread(fd, tail.data(), static_cast<std::size_t>(length), size - length);
  return got == length ? std::string_view(tail.data(), static_cast<std::size_t>(length)) : std::string_view();
}

/// Appends text whole or not at all: a failed write (a full disk) is cut off again, so the file
/// never ends in part of a batch. Past the day's limit, the whole lines that still fit are kept
/// and the rest becomes the limit line, once.
Failure append_whole(int fd, std::string_view text, std::uint64_t day_limit) {
  // Held until the file is closed: another pane's batch cannot land between the size read and a cut.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  struct stat before {};
  if (::fstat(fd, &before) != 0) return errno_text(errno);
  // A day that ended with the limit line takes nothing more, even a batch that would still fit under the limit.
  std::string tail(kLogDayLimitLine.size(), '\0');
  const std::string_view last = read_tail(fd, before.st_size, tail);
  if (last == kLogDayLimitLine) return std::nullopt;
  std::string limited;
  const auto size = static_cast<std::uint64_t>(before.st_size);
  if (size + text.size() > day_limit) {
    // A large batch (a starved writer gathers megabytes) would otherwise leave the day well short of its limit.
    const std::size_t room = size < day_limit ? static_cast<std::size_t>(day_limit - size) : 0;
    const std::size_t line_end = text.substr(0, room).rfind('\n');
    if (line_end != std::string_view::npos) limited = text.substr(0, line_end + 1);
    // On a line of its own, after a batch that ended inside a line.
    else if (!last.empty() && last.back() != '\n') limited = "\n";
    limited += kLogDayLimitLine;
    text = limited;
  }
  const Failure failed = write_all(fd, text);
  // Shrinking needs no space, so this rarely fails; when it does, the message says so too.
  if (failed && ::ftruncate(fd, before.st_size) != 0) return *failed + " / " + errno_text(errno);
  return failed;
}

bool modified_before(const struct stat& st, const struct timespec& cutoff) {
  return st.st_mtim.tv_sec < cutoff.tv_sec || (st.st_mtim.tv_sec == cutoff.tv_sec && st.st_mtim.tv_nsec < cutoff.tv_nsec);
}

}  // namespace

Outcome<StoreDir> logs_dir(const fs::path& data_dir) { return noindex_dir(data_dir, "logs"); }

void set_log_day_limit(std::uint64_t bytes) { day_limit_setting = bytes; }

std::uint64_t log_day_limit() { return day_limit_setting; }

Failure append_log(const fs::path& data_dir, std::string_view profile, std::string_view day, std::string_view text,
                   std::uint64_t day_limit) {
  if (text.empty()) return std::nullopt;
  auto root = logs_dir(data_dir);
  if (!root.ok()) return root.error();
  auto folder = open_private_dir(root.value().fd.get(), safe_name(profile));
  if (!folder.ok()) return "ログのフォルダ作成失敗: " + folder.error();
  // O_APPEND: panes appending to the same day never overwrite each other.
  // Read too: the file's end tells whether the day's limit line is written.
  auto file = open_private_file(folder.value().get(), safe_name(day) + ".log", O_RDWR | O_APPEND | O_CREAT);
  if (!file.ok()) return "ログを開けません: " + file.error();
  if (auto failed = append_whole(file.value().get(), text, day_limit)) return "ログを書けません: " + *failed;
  return std::nullopt;
}

Outcome<std::uint32_t> sweep_logs(const fs::path& data_dir, std::uint32_t keep_days,
                                  std::chrono::system_clock::time_point now) {
  if (keep_days == 0) return 0u;
  auto root = logs_dir(data_dir);
  if (!root.ok()) return Outcome<std::uint32_t>::fail(root.error());
  const auto since_epoch = now.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
  const struct timespec cutoff {
    static_cast<time_t>(seconds.count() - std::int64_t{keep_days} * 86'400),
        static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - seconds).count())
  };
  std::uint32_t deleted = 0;
  for (const fs::path& folder : subfolders(root.value().path)) {
    for_each_day_file(folder, [&](const fs::path& path, const struct stat& st) {
      std::error_code ec;
      if (modified_before(st, cutoff) && fs::remove(path, ec)) ++deleted;
    });
  }
  return deleted;
}

Outcome<LogUsage> log_usage(const fs::path& data_dir) {
  auto root = logs_dir(data_dir);
  if (!root.ok()) return Outcome<LogUsage>::fail(root.error());
  LogUsage usage;
  usage.dir = path_text(root.value().path);
  for (const fs::path& folder : subfolders(root.value().path)) {
    ProfileUsage profile{path_text(folder.filename()), 0, 0};
    for_each_day_file(folder, [&](const fs::path&, const struct stat& st) {
      profile.bytes += static_cast<std::uint64_t>(st.st_size);
      ++profile.days;
    });
    if (profile.days == 0) continue;
    usage.total_bytes += profile.bytes;
    usage.file_count += profile.days;
    usage.profiles.push_back(std::move(profile));
  }
  std::stable_sort(usage.profiles.begin(), usage.profiles.end(),
                   [](const ProfileUsage& a, const ProfileUsage& b) { return a.bytes > b.bytes; });
  return usage;
}

Outcome<std::uint32_t> clear_logs(const fs::path& data_dir) {
  auto root = logs_dir(data_dir);
  if (!root.ok()) return Outcome<std::uint32_t>::fail(root.error());
  std::uint32_t deleted = 0;
  for (const fs::path& folder : subfolders(root.value().path)) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!ec) ++deleted;
  }
  return deleted;
}

}  // namespace ormavel::logs
