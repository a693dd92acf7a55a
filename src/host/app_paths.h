#pragma once
// Per-user folders, the XDG stand-ins of the macOS Library folders.
#include <filesystem>

namespace ormavel::host {

/// $XDG_DATA_HOME/com.ormavel.mac (default ~/.local/share/...), created on demand.
[[nodiscard]] std::filesystem::path app_data_dir();
/// $XDG_CONFIG_HOME/com.ormavel.mac (default ~/.config/...), created on demand.
[[nodiscard]] std::filesystem::path app_config_dir();
/// $XDG_RUNTIME_DIR/ormavel (mode 0700), else a 0700 folder under the data folder.
[[nodiscard]] std::filesystem::path app_runtime_dir();

}  // namespace ormavel::host
