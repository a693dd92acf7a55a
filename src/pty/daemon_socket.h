#pragma once
// The application's end of the daemon's socket, opened only to a daemon of this very user.
#include <filesystem>

#include "pty-core/pty_process.h"

namespace ormavel::pty::daemon {

/// A connected socket (close-on-exec), or nothing when nobody answers at the path, or when the
/// socket file or the process serving it belongs to another user: such a socket is never used.
[[nodiscard]] OwnedFd connect_to_daemon(const std::filesystem::path& path);

}  // namespace ormavel::pty::daemon
