#pragma once
// The user's folder for the application's diagnostic logs (the stand-in for ~/Library/Logs).
#include <filesystem>
#include <optional>

namespace ormavel::platform {

/// $XDG_STATE_HOME/com.ormavel.mac, else ~/.local/state/com.ormavel.mac, created with mode 0700;
/// none when neither variable names a folder or it cannot be made.
[[nodiscard]] std::optional<std::filesystem::path> user_log_dir();

}  // namespace ormavel::platform
