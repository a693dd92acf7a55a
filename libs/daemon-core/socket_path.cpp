/*
 * Works out where the daemon's socket lives from the environment and the user id, and prepares
 * that folder. socket_path and runtime_folder change nothing on disk; ensure_private_folder
 * creates the folder and tightens its mode.
 */
#include "daemon-core/socket_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ormavel::daemon_core {
namespace fs = std::filesystem;
namespace {

bool is_absolute(const char* value) { return value && value[0] == '/'; }

fs::path data_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); is_absolute(data)) return fs::path(data) / "com.ormavel.mac";
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/") / ".local/share" / "com.ormavel.mac";
}

}  // namespace

fs::path socket_path(const fs::path& runtime_folder, std::uint32_t uid) {
  return runtime_folder / ("ormaveld-" + std::to_string(uid) + ".sock");
}

fs::path runtime_folder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  // Any permission bit for group or others rules the folder out: 0755 & 077 is 055, so the data
  // folder is used instead.
  if (is_absolute(runtime) && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
      (st.st_mode & 077) == 0) {
    return fs::path(runtime) / "ormavel";
  }
  return data_folder() / "run";
}

std::string ensure_private_folder(const fs::path& folder) {
  std::error_code ignored;
  // A failure to create is not reported here, because the lstat below shows whether a folder
  // exists.
  fs::create_directories(folder, ignored);
  struct stat st {};
  // lstat does not follow a symbolic link, so a link to a folder fails the next check.
  if (::lstat(folder.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "not a folder: " + folder.string();
  if (st.st_uid != ::geteuid()) return "owned by another user: " + folder.string();
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::strerror(errno);
  return {};
}

}  // namespace ormavel::daemon_core
