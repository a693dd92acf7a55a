#pragma once
// What a new session runs: the user's login shell, with this daemon's environment and the
// client's variables over it, in the folder the client asked for when it exists.
#include <string>

#include "daemon-core/messages.h"
#include "pty-core/pty_process.h"

namespace ormaveld {

/// The daemon's environment less the inherited terminal and agent variables, then every pair of
/// the request in order (a later one wins); the program is SHELL of that environment (else
/// /bin/zsh) started as a login shell (login_shell_argv); the folder of the request when it names an existing folder, else HOME,
/// else "/".
[[nodiscard]] ormavel::pty::SpawnOptions shell_launch(const ormavel::daemon_core::request::Attach& request);

}  // namespace ormaveld
