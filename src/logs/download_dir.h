#pragma once
// The user's download folder as `xdg-user-dir DOWNLOAD` finds it: XDG_DOWNLOAD_DIR from
// user-dirs.dirs in the configuration folder, else ~/Downloads; made when it does not exist yet.
#include <filesystem>
#include <optional>
#include <string_view>

#include "logs/outcome.h"

namespace ormavel::logs {

/// The XDG_DOWNLOAD_DIR value of a user-dirs.dirs text ("$HOME/..." or absolute), if any.
[[nodiscard]] std::optional<std::filesystem::path> parse_download_dir(std::string_view user_dirs,
                                                                      const std::filesystem::path& home);

/// From HOME and XDG_CONFIG_HOME, made when missing; fails without HOME or when it cannot be made.
[[nodiscard]] Outcome<std::filesystem::path> download_dir();

}  // namespace ormavel::logs
