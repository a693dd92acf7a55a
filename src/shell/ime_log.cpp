#include "shell/ime_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/log_folder.h"

namespace ormavel::shell {
namespace fs = std::filesystem;
namespace {

/// Opens the log for appending when it is a regular file of ours; -1 otherwise.
int open_private_log(const fs::path& log_file) {
  const int fd = ::open(log_file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(fd);
    return -1;
  }
  // A log left readable by others (an older version made it with the umask) is closed up.
  if ((st.st_mode & 077) != 0) ::fchmod(fd, 0600);
  return fd;
}

}  // namespace

void append_ime_line(const fs::path& log_file, std::string_view line) {
  std::error_code ec;
  if (const auto size = fs::file_size(log_file, ec); !ec && size >= kImeLogLimit) {
    fs::path older = log_file;
    older += ".1";
    std::rename(log_file.c_str(), older.c_str());
  }
  const int fd = open_private_log(log_file);
  if (fd < 0) return;
  const std::string record = std::string(line) + "\n";
  // One write per line, so lines of concurrent callers never interleave.
  [[maybe_unused]] const ssize_t written = ::write(fd, record.data(), record.size());
  ::close(fd);
}

void ime_debug_log(std::string_view line) {
  if (const auto dir = platform::user_log_dir()) append_ime_line(*dir / "Ormavel-ime.log", line);
}

}  // namespace ormavel::shell
