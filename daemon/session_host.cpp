/*
 * Keeps the table of sessions by key and routes each request to the one it names. Attaching first
 * offers the receiver to a session in the table, and otherwise spawns a shell and inserts it.
 * Writes, resizes and closes get the shared pointer under the table's lock, work on the session
 * after releasing it, and do nothing for an unknown key. A session whose output ends is removed by
 * the callback it was started with.
 */
#include "daemon/session_host.h"

#include <cerrno>
#include <cstring>

#include "daemon/shell_launch.h"

namespace ormaveld {
namespace core = ormavel::daemon_core;
using ormavel::pty::PtyProcess;

std::optional<core::event::Error> SessionHost::attach(const core::request::Attach& request,
                                                      const std::shared_ptr<OutputQueue>& receiver) {
  // Goes round again only after a lost race. The next turn finds the winner's session and takes it
  // over, or forgets it if it has already ended and starts another.
  for (;;) {
    if (const auto session = find(request.key)) {
      if (session->take_over(receiver, request.cols, request.rows)) return std::nullopt;
      forget(session);  // its output has just ended: start afresh
    }
    bool lost_race = false;
    auto failure = start_session(request, receiver, lost_race);
    if (!lost_race) return failure;
  }
}

std::optional<core::event::Error> SessionHost::start_session(const core::request::Attach& request,
                                                             const std::shared_ptr<OutputQueue>& receiver,
                                                             bool& lost_race) {
  auto waker = std::make_shared<Waker>();
  if (!waker->valid()) return core::event::Error{"書き口を作れません: " + std::string(std::strerror(errno))};
  const ormavel::pty::SpawnOptions options = shell_launch(request);
  PtyProcess::SpawnError spawn_error{};
  auto process = PtyProcess::spawn(options, spawn_error);
  if (!process) {
    const char* prefix =
        spawn_error.failure == PtyProcess::Failure::open_terminal ? "端末を開けません: " : "シェルを起こせません: ";
    return core::event::Error{prefix + spawn_error.reason};
  }
  // The instance number tells sessions under the same key apart. A lost race uses one up, so the
  // numbers may have gaps.
  auto session = std::make_shared<Session>(request.key, std::move(*process), options.working_folder,
                                           next_instance_++, std::move(waker));
  // Held until start has returned. A shell that ends at once runs the callback on its own thread,
  // which has to wait for this lock before it can remove the entry.
  std::lock_guard lock(mutex_);
  if (!sessions_.try_emplace(request.key, session).second) {
    lost_race = true;  // another attach started this key meanwhile; ours ends when dropped
    return std::nullopt;
  }
  // Still under the table lock, so no other attach can take the session over before "attached".
  const std::string failure = session->start(receiver, [this](const auto& ended) { forget(ended); });
  if (failure.empty()) return std::nullopt;
  // Without a thread the callback will never run, so the entry has to be taken out here.
  sessions_.erase(request.key);
  return core::event::Error{"読み口を作れません: " + failure};
}

void SessionHost::write(const std::string& key, std::vector<std::uint8_t> bytes) {
  if (const auto session = find(key)) session->write(std::move(bytes));
}

void SessionHost::resize(const std::string& key, std::uint16_t cols, std::uint16_t rows) {
  if (const auto session = find(key)) session->resize(cols, rows);
}

// The entry goes first, so an attach under the same key can start a new shell while the old one is
// still ending. The old session's callback compares pointers and leaves the new entry alone.
void SessionHost::close(const std::string& key) {
  std::shared_ptr<Session> session;
  {
    std::lock_guard lock(mutex_);
    const auto it = sessions_.find(key);
    if (it == sessions_.end()) return;
    session = std::move(it->second);
    sessions_.erase(it);
  }
  session->close();
}

std::vector<core::SessionInfo> SessionHost::list() {
  std::lock_guard lock(mutex_);
  std::vector<core::SessionInfo> infos;
  infos.reserve(sessions_.size());
  for (const auto& [key, session] : sessions_) infos.push_back(session->info());
  return infos;
}

// The table is emptied before the waiting because each ending session's callback needs the table's
// lock. All are closed before the first wait, so the shells end side by side and not one after
// another.
void SessionHost::end_all() {
  std::unordered_map<std::string, std::shared_ptr<Session>> ending;
  {
    std::lock_guard lock(mutex_);
    ending.swap(sessions_);
  }
  for (const auto& [key, session] : ending) session->close();
  for (const auto& [key, session] : ending) session->wait_finished();
}

std::shared_ptr<Session> SessionHost::find(const std::string& key) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(key);
  return it == sessions_.end() ? nullptr : it->second;
}

void SessionHost::forget(const std::shared_ptr<Session>& session) {
  std::lock_guard lock(mutex_);
  const auto it = sessions_.find(session->key());
  if (it != sessions_.end() && it->second == session) sessions_.erase(it);
}

}  // namespace ormaveld
