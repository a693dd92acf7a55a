#pragma once
// The table of live sessions and what the requests do with it. The table's lock is held only to
// look up, insert or remove, never while a request waits for a shell, a terminal or a client.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "daemon-core/messages.h"
#include "daemon/output_queue.h"
#include "daemon/session.h"

namespace ormaveld {

class SessionHost {
 public:
  /// Attaches `receiver` to the session under the key, starting one when there is none. The
  /// "attached" answer goes to `receiver` itself; a failure comes back as the "error" to send.
  [[nodiscard]] std::optional<ormavel::daemon_core::event::Error> attach(
      const ormavel::daemon_core::request::Attach& request, const std::shared_ptr<OutputQueue>& receiver);
  void write(const std::string& key, std::vector<std::uint8_t> bytes);
  void resize(const std::string& key, std::uint16_t cols, std::uint16_t rows);
  void close(const std::string& key);
  [[nodiscard]] std::vector<ormavel::daemon_core::SessionInfo> list();
  /// Ends every shell and waits until each is reaped.
  void end_all();

 private:
  [[nodiscard]] std::shared_ptr<Session> find(const std::string& key);
  /// Removes the key's entry only while it is still this very session.
  void forget(const std::shared_ptr<Session>& session);
  [[nodiscard]] std::optional<ormavel::daemon_core::event::Error> start_session(
      const ormavel::daemon_core::request::Attach& request, const std::shared_ptr<OutputQueue>& receiver,
      bool& lost_race);

  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Session>> sessions_;
  std::atomic<std::uint64_t> next_instance_{1};
};

}  // namespace ormaveld
