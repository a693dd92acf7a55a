#pragma once
// The stores' folders and files: only the user may read them (folders 0700, files 0600, wider
// modes found on older ones are narrowed), and a symbolic link in place of one is refused rather
// than followed, so a planted link never sends a log or a snapshot somewhere else.
// Names are single path components opened relative to their folder's descriptor.
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "base/owned_fd.h"
#include "logs/outcome.h"

namespace ormavel::logs {

using base::OwnedFd;

/// A store's folder: its path, and the folder itself held open for the names inside it.
struct StoreDir {
  std::filesystem::path path;
  OwnedFd fd;
};

/// A folder given by the user or the system (the data or download folder): links are followed.
[[nodiscard]] Outcome<OwnedFd> open_dir(const std::filesystem::path& path);

/// The same, created with its missing parents first.
[[nodiscard]] Outcome<OwnedFd> open_created_dir(const std::filesystem::path& path);

/// The folder name inside parent, never through a link.
[[nodiscard]] Outcome<OwnedFd> open_dir_at(int parent_fd, const std::string& name);

/// The folder name inside parent, created 0700 when missing and narrowed to its owner.
[[nodiscard]] Outcome<OwnedFd> open_private_dir(int parent_fd, const std::string& name);

/// The file name inside dir with open(2) flags, never through a link; created 0600 and narrowed
/// to its owner.
[[nodiscard]] Outcome<OwnedFd> open_private_file(int dir_fd, const std::string& name, int flags);

/// A new file of a name no one else holds, created exclusively inside a folder; it is removed
/// again unless renamed into place.
class TempFile {
 public:
  /// prefix + a random part + suffix inside dir_fd, which must stay open while this lives.
  static Outcome<TempFile> create(int dir_fd, const std::string& prefix, const std::string& suffix, mode_t mode);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  ~TempFile();

  [[nodiscard]] int fd() const { return fd_.get(); }
  /// Gives the file the name (renameat2 flags, such as RENAME_NOREPLACE); 0 or the errno value.
  [[nodiscard]] int rename_to(const std::string& name, unsigned flags);

 private:
  TempFile(int dir_fd, std::string name, OwnedFd fd) : dir_fd_(dir_fd), name_(std::move(name)), fd_(std::move(fd)) {}
  int dir_fd_;
  std::string name_;  // empty once renamed
  OwnedFd fd_;
};

/// Flushes the file to disk, then gives it the first of names(1), names(2), ... that is free and
/// returns that name. A file or link that appears at a name meanwhile is never replaced.
[[nodiscard]] Outcome<std::string> publish_first_free(TempFile& file, const std::function<std::string(unsigned)>& names);

/// stem + suffix, then stem + " (2)" + suffix, " (3)" and so on: the names an export tries in turn.
[[nodiscard]] std::function<std::string(unsigned)> numbered_names(std::string stem, std::string suffix);

}  // namespace ormavel::logs
