/*
 * Prepares the folder that zsh reads its start-up files from and returns its path or an error
 * text. The parent is checked before anything is created in it, and the folder before any file is
 * written, so a refused folder receives nothing.
 */
#include "shell/zsh_integration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/app_paths.h"
#include "shell/private_file.h"
#include "shell/zsh_startup_files.h"

namespace ormavel::shell {
namespace fs = std::filesystem;

namespace {
constexpr const char* kFolderName = "ormavel-zsh";
}

ZshSetup setup_zsh_integration(const fs::path& parent) {
  ZshSetup result{parent / kFolderName, {}};
  if (auto error = check_owned_folder(parent, FolderAccess::no_foreign_writes)) {
    result.error = *error;
    return result;
  }
  if (::mkdir(result.dir.c_str(), 0700) != 0 && errno != EEXIST) {
    result.error = "mkdir " + result.dir.string() + ": " + std::strerror(errno);
    return result;
  }
  if (auto error = check_owned_folder(result.dir, FolderAccess::owner_only)) {
    result.error = *error;
    return result;
  }
  for (const auto& file : zsh_startup_files()) {
    // A failure stops the loop, so files earlier in the list may already be new while the later
    // ones are still old.
    if (auto error = replace_file_if_changed(result.dir / file.name, file.text)) {
      result.error = *error;
      return result;
    }
  }
  return result;
}

std::optional<fs::path> zsh_integration_dir() {
  auto setup = setup_zsh_integration(host::app_runtime_dir());
  if (!setup.ok()) return std::nullopt;
  return setup.dir;
}

}  // namespace ormavel::shell
