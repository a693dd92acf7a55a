#pragma once
// Finding ormaveld and starting it so that it outlives the application.
#include <filesystem>
#include <optional>
#include <string>

namespace ormavel::pty::daemon {

/// ormaveld beside this program (installed in PREFIX/bin, built in build/src/app); nothing when
/// it is not there.
[[nodiscard]] std::optional<std::filesystem::path> daemon_program();

/// Starts the program with no arguments and this process's environment, in a session of its own,
/// its standard streams on /dev/null and no other descriptor of ours. It is a grandchild that the
/// system adopts, so it is never left a zombie of ours. An empty text, or the system's reason.
[[nodiscard]] std::string start_detached(const std::filesystem::path& program);

}  // namespace ormavel::pty::daemon
