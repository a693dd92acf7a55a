#pragma once
// A session's terminal log, written from the batches its output pump sends: the log writer bound
// to the runtime's timers and blocking pool, the log store and the session's window.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>

#include "host/bridge.h"
#include "host/runtime.h"
#include "logs/session_log_writer.h"

namespace ormavel::pty {

/// Tells the session's window that its log could not be written: {id, message}.
inline constexpr std::string_view kLogFailedEvent = "termlog://failed";

class SessionLog {
 public:
  /// The runtime and windows must outlive the session's pump, which stops the log.
  SessionLog(host::Runtime& runtime, host::EventSink& windows, std::string label, std::uint32_t id,
             std::optional<std::string> name);

  /// The profile whose log takes the text of the next flush (a profile switch). The empty name is
  /// a pane whose profile is gone, logged as the store files it; none: the text is let go.
  void set_name(std::optional<std::string> name);
  /// One batch the pump has just sent to the page.
  void write(std::span<const std::uint8_t> batch);
  /// Flushes what waits; called once the pump has ended.
  void stop();

 private:
  struct Name {
    std::mutex mutex;
    std::optional<std::string> text;
  };
  std::shared_ptr<Name> name_;
  logs::SessionLogWriter writer_;
};

/// The session's log, written under name; without one (a session the page keeps no log of) nothing
/// is written until one is set. Null without a runtime (tests and benchmarks keep no log).
[[nodiscard]] std::shared_ptr<SessionLog> open_session_log(host::Runtime* runtime, host::EventSink& windows,
                                                           std::string label, std::uint32_t id,
                                                           const std::optional<std::string>& name);

}  // namespace ormavel::pty
