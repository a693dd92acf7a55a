#pragma once
// Starting a session: the login shell on a new terminal of the calling window.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "host/bridge.h"
#include "host/runtime.h"
#include "host/window_host.h"
#include "pty/daemon_link.h"
#include "pty/pty_manager.h"

namespace ormavel::pty {

struct SpawnRequest {
  std::uint16_t rows = 24;
  std::uint16_t cols = 80;
  std::optional<std::string> cwd;
  std::optional<std::string> term_session_id;
  bool persistent = false;
  std::string page;  ///< the calling page instance in a browser, which may take its own session over
  std::optional<std::string> log_name;  ///< the profile whose log the output goes to; none or "": no log
  host::Runtime* runtime = nullptr;     ///< runs the log's timers and appends; null: no log
};

struct SpawnResult {
  std::uint32_t id = 0;
  std::string cwd;  ///< "" when no folder could be determined
  bool resumed = false;
  std::string replay;  ///< base64 of the output a resumed daemon session kept
  std::string note;    ///< what the pane shows the user about how it was started; "" when nothing
  std::string shell;   ///< the shell's name ("bash"), which the pane shows until something sets a title
};

[[nodiscard]] host::Json to_json(const SpawnResult& result);

namespace spawn {

/// pty_spawn: the session's id and folder, or the message that rejects the call. A persistent
/// session with a key is hosted by the daemon through link, and falls back to a direct one, with
/// a note saying why, when that fails or the daemon refuses it. A session's events go to
/// window_label through windows, which must outlive the manager's sessions
/// (PtyManager::shut_down) and the link (DaemonLink::shut_down).
[[nodiscard]] std::variant<SpawnResult, std::string> pty_spawn(PtyManager& manager, DaemonLink& link,
                                                               host::WindowHost& windows,
                                                               std::string_view window_label,
                                                               const SpawnRequest& request);

}  // namespace spawn
}  // namespace ormavel::pty
