/*
 * Turns each page command into one call on the session functions, and that call's result into a
 * reply. Writing, resizing, killing and naming a log reply through answer(), which maps a Failure
 * to a failed command. The two row queries first take a snapshot of the live shells, then read the
 * processes on the blocking pool from that snapshot and reply a JSON array. Handlers look up
 * PtyManager and DaemonLink in the managed state when they run, so both have to be there before
 * the first call.
 */
#include "pty/pty_commands.h"

#include <future>

#include "pty/process_stats.h"
#include "pty/pty_io.h"
#include "pty/pty_spawn.h"

namespace ormavel::pty {
namespace {

using core::CallContext;
using core::CommandResult;

// An empty Failure is success and replies null; a message becomes the failed reply's text.
CommandResult answer(const Failure& failure) {
  return failure ? CommandResult::fail(*failure) : CommandResult(nullptr);
}

/// Runs a process-table reading on the blocking pool and answers its rows; a task that fails or
/// never runs (the pool stopped) answers the empty array.
template <typename Read>
CommandResult rows_from_blocking_pool(host::Runtime& runtime, Read read) {
  auto task = std::make_shared<std::packaged_task<core::Json()>>([read = std::move(read)] {
    core::Json rows = core::Json::array();
    // Argument-dependent lookup picks to_json by the row's type: io's for ForegroundCommand,
    // memory's for PtyMemStat.
    for (const auto& row : read()) rows.push_back(to_json(row));
    return rows;
  });
  auto rows = task->get_future();
  runtime.spawn_blocking([task] { (*task)(); });
  try {
    // Blocks the calling thread until the rows are there; an exception thrown by read() was stored
    // in the task and is rethrown here.
    return rows.get();
  } catch (const std::exception&) {
    return core::Json::array();
  }
}

}  // namespace

void register_pty_commands(core::Dispatcher& dispatcher, host::Runtime& runtime) {
  // On a worker: the daemon road may wait for the daemon to start and to answer.
  dispatcher.add_async<std::uint16_t, std::uint16_t, std::optional<std::string>, std::optional<std::string>,
                       std::optional<bool>, std::optional<std::string>, std::optional<std::string>>(
      "pty_spawn", {"rows", "cols", "cwd", "termSessionId", "persistent", "page", "logName"},
      [&runtime](CallContext& c, std::uint16_t rows, std::uint16_t cols, std::optional<std::string> cwd,
                 std::optional<std::string> term_session_id, std::optional<bool> persistent,
                 std::optional<std::string> page, std::optional<std::string> log_name) -> CommandResult {
        // An absent page becomes "", but the log name stays optional because the two differ: null
        // keeps no log, while "" still logs.
        const SpawnRequest request{rows, cols, std::move(cwd), std::move(term_session_id), persistent.value_or(false),
                                   page.value_or(""), std::move(log_name), &runtime};
        auto spawned =
            spawn::pty_spawn(c.state.get<PtyManager>(), c.state.get<DaemonLink>(), c.windows, c.window, request);
        if (auto* failure = std::get_if<std::string>(&spawned)) return CommandResult::fail(std::move(*failure));
        return to_json(std::get<SpawnResult>(spawned));
      });

  dispatcher.add_sync<std::uint32_t, std::string>(
      "pty_write", {"id", "data"}, [](CallContext& c, std::uint32_t id, std::string data) {
        return answer(io::pty_write(c.state.get<PtyManager>(), id, data));
      });

  dispatcher.add_sync<std::uint32_t, std::uint16_t, std::uint16_t>(
      "pty_resize", {"id", "rows", "cols"}, [](CallContext& c, std::uint32_t id, std::uint16_t rows, std::uint16_t cols) {
        return answer(io::pty_resize(c.state.get<PtyManager>(), id, rows, cols));
      });

  dispatcher.add_sync<std::uint32_t>("pty_kill", {"id"}, [](CallContext& c, std::uint32_t id) {
    return answer(io::pty_kill(c.state.get<PtyManager>(), id));
  });

  dispatcher.add_sync<std::uint32_t, std::string>(
      "pty_set_log_name", {"id", "name"}, [](CallContext& c, std::uint32_t id, std::string name) {
        return answer(io::pty_set_log_name(c.state.get<PtyManager>(), id, std::move(name)));
      });

  dispatcher.add_async<>("pty_busy_ids", {}, [](CallContext& c) -> CommandResult {
    return core::Json(io::busy_ids(c.state.get<PtyManager>()));
  });

  // "" when the folder cannot be read.
  dispatcher.add_async<std::uint32_t>("pty_folder", {"id"}, [](CallContext& c, std::uint32_t id) -> CommandResult {
    return core::Json(io::shell_folder(c.state.get<PtyManager>(), id).value_or(""));
  });

  dispatcher.add_async<>("pty_foreground_commands", {}, [&runtime](CallContext& c) -> CommandResult {
    // Read before the task is made: the pool's thread then works on pairs it owns and needs no
    // PtyManager.
    auto pairs = io::foreground_pids(io::live_shells(c.state.get<PtyManager>()));
    // Idle sessions cost no blocking task.
    if (pairs.empty()) return core::Json::array();
    return rows_from_blocking_pool(runtime, [pairs = std::move(pairs)] { return io::foreground_commands(pairs); });
  });

  dispatcher.add_async<>("pty_memory_stats", {}, [&runtime](CallContext& c) -> CommandResult {
    auto shells = io::live_shells(c.state.get<PtyManager>());
    // Returning here also leaves the stored CPU sample alone, so the next call that finds a shell
    // measures from that older reading.
    if (shells.empty()) return core::Json::array();
    return rows_from_blocking_pool(runtime, [shells = std::move(shells)] { return memory::stats_of(shells); });
  });
}

}  // namespace ormavel::pty
