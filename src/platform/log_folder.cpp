/*
 * Picks the state folder from the environment and makes the application's own folder inside it.
 */
#include "platform/log_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "host/app_identity.h"

namespace ormavel::platform {
namespace fs = std::filesystem;

std::optional<fs::path> user_log_dir() {
  fs::path base;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state == '/') base = state;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "state";
  else return std::nullopt;
  std::error_code ec;
  fs::create_directories(base, ec);
  const fs::path dir = base / host::kIdentifier;
  // If the parents could not be made, this fails as well, so their error code needs no check. A
  // folder that already exists counts as success.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  return dir;
}

}  // namespace ormavel::platform
