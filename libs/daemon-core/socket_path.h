#pragma once
// Where the daemon's socket lives: a private per-user runtime folder, never a shared name in /tmp.
#include <cstdint>
#include <filesystem>
#include <string>

namespace ormavel::daemon_core {

/// "ormaveld-{uid}.sock" in the given folder.
[[nodiscard]] std::filesystem::path socket_path(const std::filesystem::path& runtime_folder, std::uint32_t uid);

/// The same folder the application uses for its runtime files: $XDG_RUNTIME_DIR/ormavel when
/// XDG_RUNTIME_DIR is absolute, ours and private (0700), else the "run" folder of the data folder
/// ($XDG_DATA_HOME or ~/.local/share, then com.ormavel.mac). Nothing is created here.
[[nodiscard]] std::filesystem::path runtime_folder();

/// Creates the folder (and its parents) when missing and makes sure it is a real folder owned by
/// this user and closed to others (mode 0700). Returns an empty text or the reason it is unsafe.
[[nodiscard]] std::string ensure_private_folder(const std::filesystem::path& folder);

}  // namespace ormavel::daemon_core
