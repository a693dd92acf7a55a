/*
 * Keeps what phones see behind one mutex and turns changes into sealed texts on the current run's
 * broadcast. Output is sealed first, then enters the replay and the broadcast in one locked step;
 * session and profile changes are made under the lock and broadcast after its release. Each run
 * has a generation, and a count or relay change that carries an outdated one has no effect.
 * Snapshot requests have their own mutexes and are matched to answers by number.
 */
#include "remote/hub.h"

#include <algorithm>

#include "codec/base64.h"
#include "remote/phone_text.h"

namespace ormavel::remote {
namespace {

SessionMeta new_entry(std::uint32_t id) {
  SessionMeta meta;
  meta.id = id;
  return meta;
}

}  // namespace

void RunSignal::raise() {
  // Set before the list is copied, so a watcher that registers too late for the copy still finds
  // raised() true if it checks after watch().
  raised_ = true;
  std::vector<std::weak_ptr<Wakeup>> watchers;
  {
    std::lock_guard lock(mutex_);
    watchers = watchers_;
  }
  for (const auto& weak : watchers) {
    if (auto w = weak.lock()) w->notify();
  }
}

void RunSignal::watch(const std::shared_ptr<Wakeup>& wakeup) {
  std::lock_guard lock(mutex_);
  std::erase_if(watchers_, [](const auto& weak) { return weak.expired(); });
  watchers_.push_back(wakeup);
}

bool RemoteHub::is_running() const {
  std::lock_guard lock(mutex_);
  return inner_.running.has_value();
}

void RemoteHub::set_running(std::optional<Run> run) {
  std::optional<Run> old;
  {
    std::lock_guard lock(mutex_);
    old = std::move(inner_.running);
    // Generations start at 1 and go up by one per run, so the default 0 in Run matches no current
    // run.
    if (run) run->generation = next_generation_++;
    if (!run) {
      inner_.replay.clear();
      inner_.relay_online = false;
      // The old run's peers no longer count, so nothing else would release the hold.
      if (inner_.clients != 0 && awake_) awake_(0);
      inner_.clients = 0;
    }
    inner_.running = std::move(run);
    running_flag_ = inner_.running.has_value();
  }
  // Done without the lock, so tasks that wake can enter the hub at once; old keeps the signal and
  // broadcast alive until both calls are through.
  if (old) {
    old->shutdown->raise();
    old->broadcast->close();
  }
}

std::optional<Run> RemoteHub::run() const {
  std::lock_guard lock(mutex_);
  // The copy shares the sealer and broadcast, so a caller can go on using them after the run has
  // been replaced.
  return inner_.running;
}

std::optional<RemoteInfo> RemoteHub::info() const {
  std::lock_guard lock(mutex_);
  if (!inner_.running) return std::nullopt;
  return inner_.running->info;
}

std::optional<unsigned> RemoteHub::client_join(std::uint64_t generation, const std::function<void(unsigned)>& tell) {
  return count_client(generation, +1, tell);
}

std::optional<unsigned> RemoteHub::client_leave(std::uint64_t generation, const std::function<void(unsigned)>& tell) {
  return count_client(generation, -1, tell);
}

std::optional<unsigned> RemoteHub::count_client(std::uint64_t generation, int step,
                                                const std::function<void(unsigned)>& tell) {
  // Taken before mutex_ and held through tell, so two joins are told as 1, then 2. tell must not
  // join or leave a peer itself: the mutex is not recursive.
  std::lock_guard telling(telling_mutex_);
  unsigned count = 0;
  {
    std::lock_guard lock(mutex_);
    if (!inner_.running || inner_.running->generation != generation) return std::nullopt;
    if (step > 0) ++inner_.clients;
    else if (inner_.clients > 0) --inner_.clients;
    count = inner_.clients;
    // Runs with mutex_ held, so awake_ must not call hub methods that lock it.
    if (awake_) awake_(count);
  }
  if (tell) tell(count);
  return count;
}

unsigned RemoteHub::clients() const {
  std::lock_guard lock(mutex_);
  return inner_.clients;
}

bool RemoteHub::relay_online() const {
  std::lock_guard lock(mutex_);
  return inner_.relay_online;
}

bool RemoteHub::set_relay_online(std::uint64_t generation, bool online) {
  std::lock_guard lock(mutex_);
  // An unchanged value also gives false, so of two calls with the same value at most one reports a
  // change.
  if (!inner_.running || inner_.running->generation != generation || inner_.relay_online == online) return false;
  inner_.relay_online = online;
  return true;
}

void RemoteHub::push_output(std::uint32_t id, std::span<const std::uint8_t> bytes) {
  // Relaxed order is enough, because a stale true is caught by the check under the lock.
  if (!running_flag_.load(std::memory_order_relaxed)) return;
  std::shared_ptr<const ormavel_remote_core::crypto::Sealer> sealer;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    if (!inner_.running) return;
    sealer = inner_.running->sealer;
    generation = inner_.running->generation;
  }
  // Encoded and sealed once, outside the lock, however many phones listen.
  auto sealed = seal_capped(*sealer, output_text(id, codec::base64_encode(bytes)));
  std::lock_guard lock(mutex_);
  // The run may have changed during sealing; a text sealed for the old one must not enter the new
  // run's broadcast or replay.
  if (!inner_.running || inner_.running->generation != generation) return;
  // The lookup creates the buffer even for an empty batch, which lets replay_of tell "no bytes
  // yet" from "no buffer". The bytes are kept here even when sealing gave no text.
  inner_.replay[id].append(bytes);
  // Published under the lock that guards the replay, so a replay's position splits the stream exactly.
  if (sealed) inner_.running->broadcast->publish(id, std::move(*sealed));
}

void RemoteHub::upsert_session(std::uint32_t id, std::optional<std::string> title,
                               std::optional<std::pair<std::uint16_t, std::uint16_t>> size) {
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    auto [it, added] = inner_.sessions.try_emplace(id, new_entry(id));
    // Copied after the insert, so a new entry with neither title nor size counts as unchanged,
    // while a new one of 80 by 24 is broadcast.
    const SessionMeta before = it->second;
    if (title) it->second.title = std::move(*title);
    if (size) std::tie(it->second.cols, it->second.rows) = *size;
    changed = it->second != before || (added && size && (size->first != 0 || size->second != 0));
  }
  if (changed) broadcast_sessions_if_running();
}

void RemoteHub::remove_session(std::uint32_t id) {
  {
    std::lock_guard lock(mutex_);
    inner_.sessions.erase(id);
    inner_.replay.erase(id);
  }
  // An unknown id is announced too, as neither erase needs it to exist. "exit" is published ahead
  // of the list that lacks the session.
  broadcast(id_message("exit", id));
  broadcast_sessions_if_running();
}

void RemoteHub::set_pane(SessionMeta pane) {
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    auto [it, added] = inner_.sessions.try_emplace(pane.id, new_entry(pane.id));
    // Copied in before the comparison, so a pane that differs from its entry just in size is no
    // change.
    pane.cols = it->second.cols;
    pane.rows = it->second.rows;
    changed = it->second != pane;
    it->second = std::move(pane);
  }
  if (changed) broadcast_sessions_if_running();
}

void RemoteHub::set_profiles(std::vector<ProfileInfo> profiles) {
  bool changed = false;
  {
    std::lock_guard lock(mutex_);
    changed = inner_.profiles != profiles;
    inner_.profiles = std::move(profiles);
  }
  if (changed) broadcast(profiles_message(this->profiles()));
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> RemoteHub::size_of(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = inner_.sessions.find(id);
  if (it == inner_.sessions.end() || it->second.cols == 0 || it->second.rows == 0) return std::nullopt;
  return std::pair{it->second.cols, it->second.rows};
}

std::vector<ProfileInfo> RemoteHub::profiles() const {
  std::lock_guard lock(mutex_);
  return inner_.profiles;
}

// Reads inner without locking; the caller must hold mutex_.
std::vector<SessionMeta> RemoteHub::sorted_sessions(const Inner& inner) const {
  std::vector<SessionMeta> out;
  out.reserve(inner.sessions.size());
  for (const auto& [id, meta] : inner.sessions) out.push_back(meta);
  // The map yields ids in rising order and a stable sort keeps that within a tab: 4 and 7 in tab 1
  // with 9 in tab 0 give 9, 4, 7.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.tab_index < b.tab_index; });
  return out;
}

std::vector<SessionMeta> RemoteHub::sessions() const {
  std::lock_guard lock(mutex_);
  return sorted_sessions(inner_);
}

std::optional<std::string> RemoteHub::replay_of(std::uint32_t id) const {
  std::lock_guard lock(mutex_);
  const auto it = inner_.replay.find(id);
  if (it == inner_.replay.end()) return std::nullopt;
  const auto view = it->second.view();
  return codec::base64_encode({reinterpret_cast<const std::uint8_t*>(view.data()), view.size()});
}

std::vector<PositionedReplay> RemoteHub::positioned_replays() const {
  std::lock_guard lock(mutex_);
  std::vector<PositionedReplay> out;
  if (!inner_.running) return out;
  // push_output appends and publishes under mutex_, held here too, so no output can slip between
  // this position and the buffers copied below. The ring's own mutex is taken inside mutex_ in
  // both places; keep that order.
  const std::uint64_t position = inner_.running->broadcast->end();
  for (const auto& [id, buffer] : inner_.replay) {
    const auto view = buffer.view();
    out.push_back({id, codec::base64_encode({reinterpret_cast<const std::uint8_t*>(view.data()), view.size()}), position});
  }
  return out;
}

void RemoteHub::broadcast(const Json& message) {
  // run() locks mutex_, so callers must have released it. Sealing works on the copy, and a message
  // that is overtaken by a stop goes to the old run's broadcast.
  const auto current = run();
  if (!current) return;
  if (auto sealed = seal_for_phone(*current->sealer, message)) current->broadcast->publish(std::nullopt, std::move(*sealed));
}

void RemoteHub::broadcast_sessions_if_running() {
  if (is_running()) broadcast(sessions_message(sessions()));
}

std::pair<std::uint64_t, std::future<SnapshotAnswer>> RemoteHub::begin_snapshot() {
  std::uint64_t req = 0;
  {
    std::lock_guard lock(counter_mutex_);
    // Incremented before use from a start of 1, so the first request is number 2.
    req = ++counter_;
  }
  std::promise<SnapshotAnswer> promise;
  auto future = promise.get_future();
  std::lock_guard lock(pending_mutex_);
  pending_[req] = std::move(promise);
  return {req, std::move(future)};
}

void RemoteHub::cancel_snapshot(std::uint64_t req) {
  std::lock_guard lock(pending_mutex_);
  // Dropping an unanswered promise breaks it: a caller still waiting on the future gets a
  // std::future_error from get().
  pending_.erase(req);
}

bool RemoteHub::answer_snapshot(std::uint64_t req, SnapshotAnswer answer) {
  std::lock_guard lock(pending_mutex_);
  // Taking the entry out makes a second or cancelled answer return false; setting one promise
  // twice would throw.
  const auto node = pending_.extract(req);
  if (!node) return false;
  node.mapped().set_value(std::move(answer));
  return true;
}

}  // namespace ormavel::remote
