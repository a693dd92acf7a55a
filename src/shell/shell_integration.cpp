/*
 * Sets up a private folder of start-up files for one shell and hands back its path, or the reason
 * it could not. Both shells go through the same steps: check the parent, make the folder, check
 * the folder, then update the files. The first error ends the run; the two functions that take no
 * parent turn it into an empty optional and drop its text.
 */
#include "shell/shell_integration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/app_paths.h"
#include "shell/bash_startup_file.h"
#include "shell/private_file.h"
#include "shell/zsh_startup_files.h"

namespace ormavel::shell {
namespace fs = std::filesystem;

IntegrationSetup setup_integration_folder(const fs::path& parent, std::string_view name,
                                          std::span<const StartupFile> files) {
  IntegrationSetup result{parent / name, {}};
  if (auto error = check_owned_folder(parent, FolderAccess::no_foreign_writes)) {
    result.error = *error;
    return result;
  }
  // An entry that already exists is let through, because mkdir answers EEXIST for a file or a link
  // as well; the check that follows decides whether it is a folder we may use.
  if (::mkdir(result.dir.c_str(), 0700) != 0 && errno != EEXIST) {
    result.error = "mkdir " + result.dir.string() + ": " + std::strerror(errno);
    return result;
  }
  if (auto error = check_owned_folder(result.dir, FolderAccess::owner_only)) {
    result.error = *error;
    return result;
  }
  for (const auto& file : files) {
    if (auto error = replace_file_if_changed(result.dir / file.name, file.text)) {
      result.error = *error;
      return result;
    }
  }
  return result;
}

IntegrationSetup setup_zsh_integration(const fs::path& parent) {
  return setup_integration_folder(parent, "ormavel-zsh", zsh_startup_files());
}

IntegrationSetup setup_bash_integration(const fs::path& parent) {
  const StartupFile file = bash_startup_file();
  return setup_integration_folder(parent, "ormavel-bash", {&file, 1});
}

std::optional<fs::path> zsh_integration_dir() {
  auto setup = setup_zsh_integration(host::app_runtime_dir());
  if (!setup.ok()) return std::nullopt;
  return setup.dir;
}

std::optional<fs::path> bash_startup_file_path() {
  auto setup = setup_bash_integration(host::app_runtime_dir());
  if (!setup.ok()) return std::nullopt;
  return setup.dir / bash_startup_file().name;
}

}  // namespace ormavel::shell
