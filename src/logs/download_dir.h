#pragma once
// The user's download folder as `xdg-user-dir DOWNLOAD` finds it: XDG_DOWNLOAD_DIR from
// user-dirs.dirs in the configuration folder, else ~/Downloads. The folder is not created.
#include <filesystem>
#include <optional>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::logs {

/// The XDG_DOWNLOAD_DIR value of a user-dirs.dirs text ("$HOME/..." or absolute), if any.
[[nodiscard]] std::optional<std::filesystem::path> parse_download_dir(std::string_view user_dirs,
                                                                      const std::filesystem::path& home);

/// From HOME and XDG_CONFIG_HOME; fails only without HOME.
[[nodiscard]] Outcome<std::filesystem::path> download_dir();

}  // namespace ormavel::logs
