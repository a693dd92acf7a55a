#pragma once
// Per-user folders, the XDG stand-ins of the macOS Library folders, and the program's own files.
#include <filesystem>
#include <optional>
#include <string>

namespace ormavel::host {

/// $XDG_DATA_HOME (default ~/.local/share) and $XDG_CONFIG_HOME (default ~/.config).
[[nodiscard]] std::filesystem::path data_home();
[[nodiscard]] std::filesystem::path config_home();
/// $XDG_DATA_HOME/com.ormavel.mac (default ~/.local/share/...), created on demand.
[[nodiscard]] std::filesystem::path app_data_dir();
/// $XDG_CONFIG_HOME/com.ormavel.mac (default ~/.config/...), created on demand.
[[nodiscard]] std::filesystem::path app_config_dir();
/// $XDG_RUNTIME_DIR/ormavel (mode 0700), else a 0700 folder under the data folder.
[[nodiscard]] std::filesystem::path app_runtime_dir();

// The program's own files sit where an installed copy has them, relative to the program itself:
// PREFIX/bin/ormavel beside PREFIX/bin/ormaveld and PREFIX/share/ormavel. The build tree has the
// same shape (src/app/ormavel, src/app/ormaveld, src/share/ormavel), so one rule serves both.

/// The folder that holds the running program; none when the system does not say.
[[nodiscard]] std::optional<std::filesystem::path> program_dir();
/// A program of ours that sits beside this one (ormaveld, ormavel-model-check); none when missing.
[[nodiscard]] std::optional<std::filesystem::path> program_beside(const std::string& name);
/// PREFIX/share: the folder of the program's page, sounds and icons, beside the program's folder.
[[nodiscard]] std::optional<std::filesystem::path> program_share_dir();

}  // namespace ormavel::host
