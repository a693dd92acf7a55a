#pragma once
// What the daemon's events on a session's connection do in the application.
#include "daemon-core/messages.h"
#include "pty/daemon_hosted.h"

namespace ormavel::pty::daemon {

/// Settles the session's attach, records shell process ids, and hands the session's output and
/// end to it. Runs on the session's connection thread.
void forward(HostedSession& session, const daemon_core::Event& event);

}  // namespace ormavel::pty::daemon
