#pragma once
// One client connection: reads request lines, acts on them, writes the answers.
#include <functional>

#include "daemon/session_host.h"
#include "pty-core/pty_process.h"

namespace ormaveld {

/// Lines a connection may have waiting before sessions that send to it stop reading their shells.
inline constexpr std::size_t kConnectionQueueBytes = 1 << 20;

/// Serves the connection until the client closes it, a read fails or a line is not UTF-8.
/// `shutdown` is called for a "shutdown" request and is not expected to return.
void serve(ormavel::pty::OwnedFd socket, SessionHost& host, const std::function<void()>& shutdown);

}  // namespace ormaveld
