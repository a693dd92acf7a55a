#pragma once
// The page's commands for terminal sessions.
#include "core/dispatcher.h"
#include "host/runtime.h"

namespace ormavel::pty {

/// pty_spawn, pty_write, pty_resize, pty_kill, pty_set_log_name, pty_busy_ids, pty_folder,
/// pty_foreground_commands and pty_memory_stats; they find PtyManager and DaemonLink in the
/// managed state. The sessions' logs run on runtime, which must
/// outlive the sessions' pumps (PtyManager::shut_down, DaemonLink::shut_down).
void register_pty_commands(core::Dispatcher& dispatcher, host::Runtime& runtime);

}  // namespace ormavel::pty
