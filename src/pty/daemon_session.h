#pragma once
// The requests of one daemon-hosted session: attach (start or resume), write, resize, close.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "daemon-core/messages.h"
#include "pty/daemon_link.h"
#include "pty/session_log.h"

namespace ormavel::pty::daemon {

/// How long an attach waits for the daemon's answer.
inline constexpr auto kAttachWait = std::chrono::seconds(5);

/// Opens a connection of the session's own to the daemon, binds the id to the key and asks the
/// daemon to start or resume the session, whose output then goes to window `label`, to its page
/// instance `page` alone when one is given. The daemon's
/// answer, its refusal when it cannot start the session, or why the link could not ask (the id
/// is then unbound). When it does not answer in time: an empty Attached, and the id stays bound
/// for a late answer.
[[nodiscard]] AttachOutcome attach(DaemonLink& link, std::uint32_t id, const std::string& key, const std::string& label,
                                   const std::string& page, const std::optional<std::string>& cwd, std::uint16_t cols,
                                   std::uint16_t rows, std::vector<daemon_core::EnvPair> env,
                                   std::shared_ptr<SessionLog> log = nullptr);

/// Queued for the session's connection: they return at once, also when the daemon does not read.
[[nodiscard]] Failure write(DaemonLink& link, std::uint32_t id, std::span<const std::uint8_t> bytes);
[[nodiscard]] Failure resize(DaemonLink& link, std::uint32_t id, std::uint16_t cols, std::uint16_t rows);
/// Unbinds the id first, so nothing more of the session reaches the page.
[[nodiscard]] Failure close(DaemonLink& link, std::uint32_t id);

}  // namespace ormavel::pty::daemon
