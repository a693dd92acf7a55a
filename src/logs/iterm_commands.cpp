/*
 * Registers a command that reads the arrangements below HOME on the runtime's blocking pool, waits
 * for the result and returns the JSON text or a failure.
 */
#include "logs/iterm_commands.h"

#include <cstdlib>
#include <future>
#include <memory>
#include <string>

#include "logs/iterm_arrangements.h"

namespace ormavel::logs {

// The handler keeps runtime by reference, so runtime must outlive it.
void register_iterm_commands(core::Dispatcher& dispatcher, host::Runtime& runtime) {
  dispatcher.add_async<>("read_iterm_arrangements", {}, [&runtime](core::CallContext&) -> core::CommandResult {
    // A file read and parse: on the pool for blocking work.
    auto task = std::make_shared<std::packaged_task<Outcome<std::string>()>>(
        [] { return read_iterm_arrangements(std::getenv("HOME")); });
    // An exception in the task is kept in this future and rethrown by get() inside the try.
    auto result = task->get_future();
    runtime.spawn_blocking([task] { (*task)(); });
    try {
      auto read = result.get();
      if (!read.ok()) return core::CommandResult::fail(read.error());
      return core::Json(std::move(read.value()));
    } catch (const std::exception& error) {
      return core::CommandResult::fail(std::string("読み取りに失敗しました: ") + error.what());
    }
  });
}

}  // namespace ormavel::logs
