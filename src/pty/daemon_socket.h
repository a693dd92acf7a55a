#pragma once
// The application's end of the daemon's socket, opened only to a daemon of this very user.
#include <chrono>
#include <filesystem>

#include "daemon-core/messages.h"
#include "pty-core/pty_process.h"

namespace ormavel::pty::daemon {

/// Where this user's daemon listens, from the environment of now.
[[nodiscard]] std::filesystem::path own_daemon_socket();

/// A connected socket (close-on-exec), or nothing when nobody answers at the path, or when the
/// socket file or the process serving it belongs to another user: such a socket is never used.
[[nodiscard]] OwnedFd connect_to_daemon(const std::filesystem::path& path);

/// Sends one request on a connection of its own and hangs up: the daemon acts on a request that
/// came whole before the hang-up. False when it could not be sent.
bool send_to_daemon(const std::filesystem::path& path, const daemon_core::Request& request);

/// Whether a daemon at the path answers a hello within `limit`. A stopped daemon's socket still
/// takes connections into its backlog, so only an answer shows that it serves.
[[nodiscard]] bool daemon_answers(const std::filesystem::path& path, std::chrono::milliseconds limit);

}  // namespace ormavel::pty::daemon
