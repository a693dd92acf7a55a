#pragma once
// The remote hub: what phones see of the sessions (entries, profiles, replay buffers), the
// broadcast toward them, the running record of the current run, the phone count and the pending
// screen-snapshot requests.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pty/session_observer.h"
#include "remote-core/sealer.h"
#include "remote/broadcast.h"
#include "remote/nonce_memory.h"
#include "remote/remote_records.h"
#include "remote/replay_buffer.h"
#include "remote/wakeup.h"

namespace ormavel::remote {

/// The end of a run: raised once, seen by every task of that run.
class RunSignal {
 public:
  void raise();
  [[nodiscard]] bool raised() const { return raised_; }
  void watch(const std::shared_ptr<Wakeup>& wakeup);

 private:
  std::atomic<bool> raised_{false};
  std::mutex mutex_;
  std::vector<std::weak_ptr<Wakeup>> watchers_;
};

/// What one run shares with its peers; fixed for the run.
struct Run {
  RemoteInfo info;
  std::shared_ptr<const ormavel_remote_core::crypto::Sealer> sealer;
  std::uint64_t generation = 0;  ///< set by the hub: tells this run's peers from an earlier run's
  std::shared_ptr<RunSignal> shutdown = std::make_shared<RunSignal>();
  std::shared_ptr<Broadcast> broadcast = std::make_shared<Broadcast>();
  std::shared_ptr<NonceMemory> nonces = std::make_shared<NonceMemory>();
};

/// A replay buffer with the broadcast position it reaches: every "output" of the session from
/// that position on comes after the replay's last byte.
struct PositionedReplay {
  std::uint32_t id = 0;
  std::string data;  ///< standard base64
  std::uint64_t position = 0;
};

struct SnapshotAnswer {
  std::string data;
  nlohmann::json look;
};

class RemoteHub : public pty::SessionObserver {
 public:
  /// awake is told every new phone count, under the count's lock, so it follows the final count.
  explicit RemoteHub(std::function<void(unsigned)> awake = {}) : awake_(std::move(awake)) {}

  [[nodiscard]] bool is_running() const;
  /// Replaces the running record (the old run's signal is raised); none stops: replay buffers,
  /// count and relay flag are cleared. The new run's generation is set here.
  void set_running(std::optional<Run> run);
  /// The current run, or none when stopped.
  [[nodiscard]] std::optional<Run> run() const;
  [[nodiscard]] std::optional<RemoteInfo> info() const;

  /// Counts a peer of that run in; none (nothing counted) when that run is no longer current.
  /// tell gets the new count before any later change's count, so the last one told is the count.
  std::optional<unsigned> client_join(std::uint64_t generation, const std::function<void(unsigned)>& tell = {});
  /// Counts a peer of that run out (never below 0); none when that run is no longer current.
  std::optional<unsigned> client_leave(std::uint64_t generation, const std::function<void(unsigned)>& tell = {});
  [[nodiscard]] unsigned clients() const;

  [[nodiscard]] bool relay_online() const;
  /// Sets the flag only while that run is current; true when it changed.
  bool set_relay_online(std::uint64_t generation, bool online);

  // The session side.
  void push_output(std::uint32_t id, std::span<const std::uint8_t> bytes) override;
  void upsert_session(std::uint32_t id, std::optional<std::string> title,
                      std::optional<std::pair<std::uint16_t, std::uint16_t>> size) override;
  void remove_session(std::uint32_t id) override;

  /// The page's pane details; "cols" and "rows" are kept. Broadcasts "sessions" when changed and running.
  void set_pane(SessionMeta pane);
  /// Broadcasts "profiles" when the list changed and running.
  void set_profiles(std::vector<ProfileInfo> profiles);

  [[nodiscard]] std::optional<std::pair<std::uint16_t, std::uint16_t>> size_of(std::uint32_t id) const;
  [[nodiscard]] std::vector<ProfileInfo> profiles() const;
  /// Sorted by tab_index, then id.
  [[nodiscard]] std::vector<SessionMeta> sessions() const;
  [[nodiscard]] std::optional<std::string> replay_of(std::uint32_t id) const;
  /// Every replay buffer with its broadcast position, for a peer that must catch up.
  [[nodiscard]] std::vector<PositionedReplay> positioned_replays() const;

  /// Seals the message once with the current run's sealer and hands it to every peer; nothing
  /// while stopped.
  void broadcast(const Json& message);

  [[nodiscard]] std::pair<std::uint64_t, std::future<SnapshotAnswer>> begin_snapshot();
  void cancel_snapshot(std::uint64_t req);
  /// Hands the page's answer to the waiting request; false when it is not pending.
  bool answer_snapshot(std::uint64_t req, SnapshotAnswer answer);

 private:
  struct Inner {
    std::optional<Run> running;
    std::map<std::uint32_t, SessionMeta> sessions;
    std::vector<ProfileInfo> profiles;
    std::map<std::uint32_t, ReplayBuffer> replay;
    unsigned clients = 0;
    bool relay_online = false;
  };

  void broadcast_sessions_if_running();
  std::optional<unsigned> count_client(std::uint64_t generation, int step, const std::function<void(unsigned)>& tell);
  std::vector<SessionMeta> sorted_sessions(const Inner& inner) const;

  std::function<void(unsigned)> awake_;
  /// Held from a count's change until it is told, apart from mutex_ so the telling never holds up output.
  std::mutex telling_mutex_;
  mutable std::mutex mutex_;
  Inner inner_;
  std::atomic<bool> running_flag_{false};  ///< lets the output pump skip the lock while stopped
  std::uint64_t next_generation_ = 1;

  std::mutex pending_mutex_;
  std::map<std::uint64_t, std::promise<SnapshotAnswer>> pending_;
  std::mutex counter_mutex_;
  std::uint64_t counter_ = 1;
};

}  // namespace ormavel::remote
