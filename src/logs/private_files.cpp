/*
 * Opens folders and files, keeps private ones to their owner, and puts finished files under their
 * final names. Openings inside a folder go through its descriptor with O_NOFOLLOW, and the private
 * ones then pass through narrowed(), which hands the descriptor back only once group and other
 * bits are gone. A TempFile starts under a random name and removes it again unless rename_to
 * succeeds; it borrows the folder's descriptor, so that must stay open longer. publish_first_free
 * flushes such a file and then tries names in turn.
 */
#include "logs/private_files.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "logs/file_io.h"

namespace ormavel::logs {
namespace {

constexpr mode_t kOwnerBits = S_IRWXU;

/// The reason an open of name failed: a link is named as such, since ELOOP or ENOTDIR alone
/// would not tell the user what is wrong.
std::string open_failure(int error, int dir_fd, const std::string& name) {
  // The caller's errno comes in by value because fstatat may overwrite it.
  struct stat st {};
  if (::fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return "「" + name + "」はシンボリックリンクです（リンク先は使いません）";
  return errno_text(error);
}

/// Takes group and other bits away from what fd is.
Failure narrow_to_owner(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno_text(errno);
  // Masking only takes bits away: 0755 becomes 0700 and 0644 becomes 0600. A mode already without
  // group and other bits needs no chmod.
  if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::fchmod(fd, st.st_mode & kOwnerBits) != 0) return errno_text(errno);
  return std::nullopt;
}

Outcome<OwnedFd> narrowed(OwnedFd fd) {
  if (auto failed = narrow_to_owner(fd.get())) return Outcome<OwnedFd>::fail(*failed);
  return fd;
}

}  // namespace

Outcome<OwnedFd> open_dir(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Outcome<OwnedFd>::fail(errno_text(errno));
  return OwnedFd(fd);
}

Outcome<OwnedFd> open_created_dir(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) return Outcome<OwnedFd>::fail(ec.message());
  return open_dir(path);
}

Outcome<OwnedFd> open_dir_at(int parent_fd, const std::string& name) {
  const int fd = ::openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Outcome<OwnedFd>::fail(open_failure(errno, parent_fd, name));
  return OwnedFd(fd);
}

Outcome<OwnedFd> open_private_dir(int parent_fd, const std::string& name) {
  // EEXIST is no failure yet: whatever holds the name is judged by open_dir_at, which refuses a
  // file or a link.
  if (::mkdirat(parent_fd, name.c_str(), kOwnerBits) != 0 && errno != EEXIST)
    return Outcome<OwnedFd>::fail(errno_text(errno));
  auto dir = open_dir_at(parent_fd, name);
  if (!dir.ok()) return dir;
  return narrowed(std::move(dir.value()));
}

Outcome<OwnedFd> open_private_file(int dir_fd, const std::string& name, int flags) {
  const int fd = ::openat(dir_fd, name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return Outcome<OwnedFd>::fail(open_failure(errno, dir_fd, name));
  return narrowed(OwnedFd(fd));
}

Outcome<TempFile> TempFile::create(int dir_fd, const std::string& prefix, const std::string& suffix, mode_t mode) {
  std::random_device random;
  for (;;) {
    std::string name = prefix + std::to_string(random()) + suffix;
    // O_EXCL: neither a file nor a link already at the name is ever opened.
    const int fd = ::openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return TempFile(dir_fd, std::move(name), OwnedFd(fd));
    // Only a taken name is worth another random number; any other error ends the loop, which has
    // no limit of its own.
    if (errno != EEXIST) return Outcome<TempFile>::fail(errno_text(errno));
  }
}

// The source's name is emptied so that its destructor does not unlink the file the new object now
// owns.
TempFile::TempFile(TempFile&& other) noexcept
    : dir_fd_(other.dir_fd_), name_(std::exchange(other.name_, {})), fd_(std::move(other.fd_)) {}

TempFile::~TempFile() {
  if (!name_.empty()) ::unlinkat(dir_fd_, name_.c_str(), 0);
}

int TempFile::rename_to(const std::string& name, unsigned flags) {
  if (::renameat2(dir_fd_, name_.c_str(), dir_fd_, name.c_str(), flags) != 0) return errno;
  // Cleared only on success, so after a failed rename the destructor still removes the temporary
  // file.
  name_.clear();
  return 0;
}

Outcome<std::string> publish_first_free(TempFile& file, const std::function<std::string(unsigned)>& names) {
  if (auto failed = flush_to_disk(file.fd())) return Outcome<std::string>::fail(*failed);
  // names must give a new name for each n, since only success or an error other than EEXIST ends
  // the loop.
  for (unsigned n = 1;; ++n) {
    std::string target = names(n);
    const int error = file.rename_to(target, RENAME_NOREPLACE);
    if (error == 0) return target;
    if (error != EEXIST) return Outcome<std::string>::fail(errno_text(error));
  }
}

std::function<std::string(unsigned)> numbered_names(std::string stem, std::string suffix) {
  return [stem = std::move(stem), suffix = std::move(suffix)](unsigned n) {
    return n == 1 ? stem + suffix : stem + " (" + std::to_string(n) + ")" + suffix;
  };
}

}  // namespace ormavel::logs
