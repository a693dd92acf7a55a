/*
 * Checks that a folder belongs to the current user and is closed enough, and replaces files whole.
 * A replacement first compares the present content and stops if it is equal. Otherwise it writes a
 * new temporary file beside the target, closes it and renames it into place, so a reader finds
 * either the old text or the new one. Failures come back as text naming the step, the path and the
 * system's error.
 */
#include "shell/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <utility>
#include <cerrno>
#include <cstring>

namespace ormavel::shell {
namespace fs = std::filesystem;
namespace {

std::string failure(std::string_view step, const fs::path& path, int error) {
  return std::string(step) + " " + path.string() + ": " + std::strerror(error);
}

/// Closes the descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  // Gives up ownership: the -1 left behind keeps the destructor from closing the number again.
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// False also when the file is missing, a link or unreadable, which sends the caller on to write
// it.
bool holds_exactly(const fs::path& path, std::string_view text) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return false;
  std::string held;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    held.append(buffer, static_cast<std::size_t>(n));
    // Already longer than the wanted text, so the rest need not be read.
    if (held.size() > text.size()) return false;
  }
  return held == text;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A write may take only part of the text; the loop goes on with the remainder.
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> check_owned_folder(const fs::path& path, FolderAccess access) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder fails the next check.
  if (::lstat(path.c_str(), &st) != 0) return failure("lstat", path, errno);
  if (!S_ISDIR(st.st_mode)) return path.string() + ": not a folder";
  if (st.st_uid != ::geteuid()) return path.string() + ": owned by another user";
  // Mode 0755 passes no_foreign_writes, as 0755 & 022 is 0, but under owner_only it leaves 055 and
  // is tightened to 0700.
  const mode_t foreign = access == FolderAccess::owner_only ? 077 : 022;
  if ((st.st_mode & foreign) == 0) return std::nullopt;
  if (access == FolderAccess::owner_only && ::chmod(path.c_str(), 0700) == 0) return std::nullopt;
  return path.string() + ": open to other users";
}

std::optional<std::string> replace_file_if_changed(const fs::path& path, std::string_view text) {
  if (holds_exactly(path, text)) return std::nullopt;
  // Unique per process and call, so concurrent writers never share a temporary file.
  static std::atomic<unsigned> serial{0};
  fs::path temp = path;
  temp += ".tmp." + std::to_string(::getpid()) + "." + std::to_string(serial++);
  // O_EXCL refuses a name that already exists, so the text goes only into a file created here.
  Fd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (fd.get() < 0) return failure("create", temp, errno);
  const bool written = write_all(fd.get(), text);
  // Saved at once, because the close below may overwrite errno.
  const int write_error = errno;
  const bool closed = ::close(fd.release()) == 0;
  if (!written || !closed) {
    ::unlink(temp.c_str());
    return failure("write", temp, written ? errno : write_error);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    return failure("rename", path, error);
  }
  return std::nullopt;
}

}  // namespace ormavel::shell
