#pragma once
// What the daemon's events do in the application.
#include "daemon-core/messages.h"
#include "pty/daemon_link.h"

namespace ormavel::pty::daemon {

/// Answers waiting attaches, records shell process ids, and turns a bound session's output and end
/// into "pty://output" and "pty://exit" for every window. Runs on the link's reader thread.
void forward(DaemonLink& link, const daemon_core::Event& event);

}  // namespace ormavel::pty::daemon
