#include "logs/noindex_dir.h"

#include <fcntl.h>
#include <stdio.h>  // renameat
#include <sys/stat.h>

#include <cerrno>

#include "logs/file_io.h"
#include "logs/private_files.h"

namespace ormavel::logs {
namespace fs = std::filesystem;

Outcome<StoreDir> noindex_dir(const fs::path& base, const std::string& name) {
  const std::string current = name + ".noindex";
  const auto failed = [&](const std::string& cause) { return Outcome<StoreDir>::fail(name + " のフォルダ作成失敗: " + cause); };
  auto base_dir = open_created_dir(base);
  if (!base_dir.ok()) return failed(base_dir.error());
  const int base_fd = base_dir.value().get();

  // When both exist the old folder is left alone: the new one already holds the data. Only a
  // real folder is moved, never a link.
  struct stat st {};
  if (::fstatat(base_fd, current.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
      ::fstatat(base_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode) &&
      ::renameat(base_fd, name.c_str(), base_fd, current.c_str()) != 0)
    return Outcome<StoreDir>::fail(name + " を移せませんでした: " + errno_text(errno));

  auto dir = open_private_dir(base_fd, current);
  if (!dir.ok()) return failed(dir.error());
  return StoreDir{base / current, std::move(dir.value())};
}

}  // namespace ormavel::logs
