#include "claude/claude_commands.h"

#include <cstdlib>
#include <future>
#include <memory>

#include "claude/freshness.h"
#include "claude/session_links.h"
#include "host/app_paths.h"
#include "logs/log_store.h"
#include "logs/safe_name.h"
#include "pty/process_queries.h"

namespace ormavel::claude {
namespace {

using core::CallContext;
using core::CommandResult;

LogFreshness freshness_of(const std::string& profile, const std::string& cwd, const std::optional<std::string>& session_id) {
  LogFreshness freshness;
  if (auto root = logs::logs_dir(host::app_data_dir()); root.ok()) {
    if (auto newest = newest_log(root.value().path / logs::safe_name(profile))) {
      freshness.ormavel_at = newest->at;
      freshness.ormavel_path = std::move(newest->path);
    }
  }
  freshness.claude_at = claude_last_message(std::getenv("HOME"), cwd, session_id);
  return freshness;
}

/// Runs work on the blocking pool and waits for its answer; a pool that is stopped or a task
/// that throws is a failure of the call.
template <typename Work>
CommandResult on_blocking_pool(host::Runtime& runtime, Work work) {
  auto task = std::make_shared<std::packaged_task<core::Json()>>(std::move(work));
  auto answer = task->get_future();
  runtime.spawn_blocking([task] { (*task)(); });
  try {
    return answer.get();
  } catch (const std::exception& error) {
    return CommandResult::fail(error.what());
  }
}

}  // namespace

void register_claude_commands(core::Dispatcher& dispatcher, host::Runtime& runtime) {
  dispatcher.add_async<std::string, std::string, std::optional<std::string>>(
      "termlog_freshness", {"profile", "cwd", "sessionId"},
      [](CallContext&, const std::string& profile, const std::string& cwd, const std::optional<std::string>& session_id) {
        return CommandResult(to_json(freshness_of(profile, cwd, session_id)));
      });

  dispatcher.add_async<>("claude_links", {}, [&runtime](CallContext& c) -> CommandResult {
    static TranscriptScans scans;  // how far each live session's transcript was read, for the program's life
    auto shells = pty::io::shell_pids(c.state.get<pty::PtyManager>());
    return on_blocking_pool(runtime, [shells = std::move(shells)] {
      return to_json(collect(shells, std::getenv("HOME"), read_process_view(), scans));
    });
  });
}

}  // namespace ormavel::claude
