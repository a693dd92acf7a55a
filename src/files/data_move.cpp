/*
 * Renames the old identifier's entry to the current one in the data and configuration homes, each
 * on its own, and counts the renames that succeeded.
 */
#include "files/data_move.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "host/app_identity.h"
#include "host/app_paths.h"

namespace ormavel::files {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOldIdentifier = "com.ormavel.app";

/// A folder or file of the user's own at path, not a link.
bool movable(const fs::path& path) {
  // lstat describes a link itself, so a link counts as neither folder nor regular file.
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode)) && st.st_uid == ::getuid();
}

bool move_one(const fs::path& base) {
  const fs::path old_path = base / kOldIdentifier, new_path = base / host::kIdentifier;
  struct stat st {};
  if (::lstat(new_path.c_str(), &st) == 0 || !movable(old_path)) return false;
  // The kernel refuses if the new name has appeared since the check above; the old entry then
  // stays where it was.
  return ::renameat2(AT_FDCWD, old_path.c_str(), AT_FDCWD, new_path.c_str(), RENAME_NOREPLACE) == 0;
}

}  // namespace

std::uint64_t migrate_home() {
  if (!std::getenv("HOME")) return 0;
  std::uint64_t moved = 0;
  // A base that cannot be moved does not stop the next one.
  for (const fs::path& base : {host::data_home(), host::config_home()}) moved += move_one(base) ? 1 : 0;
  return moved;
}

}  // namespace ormavel::files
