#pragma once
// The page's commands for terminal sessions.
#include "core/dispatcher.h"

namespace ormavel::pty {

/// pty_spawn, pty_write, pty_resize, pty_kill and pty_busy_ids; they find PtyManager and
/// DaemonLink in the managed state.
void register_pty_commands(core::Dispatcher& dispatcher);

}  // namespace ormavel::pty
