/*
 * Connects the log writer to timers, the log store and the session's window. Batches enter through
 * write, and the writer calls back through its hooks to schedule work, ask for the profile name,
 * append text and report a failure. The name sits in a shared block with its own mutex, since a
 * profile switch can come while a flush runs on the blocking pool.
 */
#include "pty/session_log.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "host/app_paths.h"
#include "logs/log_store.h"

namespace ormavel::pty {
namespace {

/// The task runs on the blocking pool, since it appends to a file; the cancel reaches the timer on its own executor.
std::function<void()> schedule_on(host::Runtime& runtime, std::chrono::milliseconds delay, std::function<void()> task) {
  // The handler holds its own timer, which keeps the wait alive even if the returned cancel
  // function is dropped.
  auto timer = std::make_shared<boost::asio::steady_timer>(runtime.io(), delay);
  timer->async_wait([&runtime, timer, task = std::move(task)](const boost::system::error_code& error) {
    // A cancelled wait completes with an error, so its task does not run. Once the task has been
    // handed to the pool, a cancel no longer stops it.
    if (!error) runtime.spawn_blocking(task);
  });
  // Posted rather than called directly, because a timer must not be used from two threads at once.
  return [timer] { boost::asio::post(timer->get_executor(), [timer] { timer->cancel(); }); };
}

}  // namespace

// name_ is declared before writer_, so the block exists when the hooks copy the pointer. It holds
// no name until the body sets one.
SessionLog::SessionLog(host::Runtime& runtime, host::EventSink& windows, std::string label, std::uint32_t id,
                       std::optional<std::string> name)
    : name_(std::make_shared<Name>()),
      writer_(logs::SessionLogHooks{
          .now = [] { return std::chrono::system_clock::now(); },
          .schedule = [&runtime](std::chrono::milliseconds delay,
                                 std::function<void()> task) { return schedule_on(runtime, delay, std::move(task)); },
          .profile_name =
              [name = name_] {
                std::lock_guard lock(name->mutex);
                // No name and the empty name look alike here; the append hook tells them apart by
                // testing the optional itself.
                return name->text.value_or("");
              },
          .append = [name = name_](std::string_view profile, std::string_view day,
                                   std::string_view text) -> logs::Failure {
            {
              // The lock covers only this test and is released before the append, so file work
              // does not hold up a profile switch.
              std::lock_guard lock(name->mutex);
              if (!name->text) return std::nullopt;  // no log kept: the text is let go
            }
            return logs::append_log(host::app_data_dir(), profile, day, text, logs::log_day_limit());
          },
          .failed =
              [&windows, label = std::move(label), id](const std::string& message) {
                windows.emit_to(label, kLogFailedEvent, host::Json{{"id", id}, {"message", message}});
              },
      }) {
  set_name(std::move(name));
}

void SessionLog::set_name(std::optional<std::string> name) {
  std::lock_guard lock(name_->mutex);
  name_->text = std::move(name);
}

void SessionLog::write(std::span<const std::uint8_t> batch) {
  writer_.write({reinterpret_cast<const char*>(batch.data()), batch.size()});
}

void SessionLog::stop() { writer_.stop(); }

std::shared_ptr<SessionLog> open_session_log(host::Runtime* runtime, host::EventSink& windows, std::string label,
                                             std::uint32_t id, const std::optional<std::string>& name) {
  if (!runtime) return nullptr;
  return std::make_shared<SessionLog>(*runtime, windows, std::move(label), id, name);
}

}  // namespace ormavel::pty
