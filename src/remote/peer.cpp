#include "remote/peer.h"

#include <algorithm>
#include <set>

#include "codec/base64.h"
#include "remote/inbound.h"
#include "remote/phone_text.h"

namespace ormavel::remote::peer {
namespace {

using Clock = std::chrono::steady_clock;
using ormavel_remote_core::crypto::Sealer;

constexpr std::uint16_t kMinCols = 20;
constexpr std::uint16_t kMinRows = 5;
/// Broadcast bytes taken per turn of the loop, so inbound texts are not starved by a busy shell.
constexpr std::size_t kBroadcastTurnBytes = 256 * 1024;

Queued send(PeerLink& link, const Sealer& sealer, const Json& message) {
  auto sealed = seal_for_phone(sealer, message);
  if (!sealed) return Queued::yes;  // too long for the phone: dropped, the peer goes on
  return link.send(std::move(*sealed));
}

nlohmann::json resize_notice(std::uint32_t id, std::uint16_t cols, std::uint16_t rows) {
  return nlohmann::json{{"id", id}, {"cols", cols}, {"rows", rows}};
}

/// Asks the page for the session's screen; falls back to the replay buffer.
void snapshot_task(RemoteApp& app, std::uint32_t id, PeerLink link, std::shared_ptr<const Sealer> sealer) {
  auto [req, answer] = app.hub->begin_snapshot();
  app.emit("remote://snapshot", nlohmann::json{{"id", id}, {"req", req}});
  if (answer.wait_for(app.timings.snapshot_wait) == std::future_status::ready) {
    const SnapshotAnswer got = answer.get();
    if (!got.data.empty()) {
      if (!got.look.is_null()) std::ignore = send(link, *sealer, look_message(id, got.look));
      std::ignore = send(link, *sealer, data_message("snapshot", id, got.data));
      return;
    }
  }
  app.hub->cancel_snapshot(req);
  if (auto replay = app.hub->replay_of(id)) std::ignore = send(link, *sealer, data_message("snapshot", id, std::move(*replay)));
}

class Peer {
 public:
  Peer(RemoteApp& app, PeerLink link, Run run) : app_(app), link_(std::move(link)), run_(std::move(run)) {
    link_.set_wakeup(wakeup_);
    run_.shutdown->watch(wakeup_);
  }

  void serve() {
    // Subscribed before the lists are read, so a change in between follows them instead of being lost.
    position_ = run_.broadcast->subscribe(wakeup_);
    // The lists go first, sealed: a phone waits for them before it says anything.
    if (!send_lists()) return;
    auto first = await_first_text();
    if (!first) return;
    if (!app_.hub->client_join(run_.generation, tell_count_)) return;  // the run ended meanwhile
    last_activity_ = Clock::now();
    handle(*first);
    loop();
    end_steps();
  }

 private:
  /// Waits for the first text that opens with the run's key; other texts are ignored.
  std::optional<inbound::Inbound> await_first_text() {
    const auto deadline = Clock::now() + app_.timings.first_text_wait;
    while (!run_.shutdown->raised()) {
      while (auto text = link_.take_inbound()) {
        if (auto plain = open(*text)) return inbound::read(*plain).value_or(inbound::Ping{});
      }
      if (link_.inbound_closed() || Clock::now() >= deadline) return std::nullopt;
      wakeup_->wait_until(deadline);
    }
    return std::nullopt;
  }

  /// The plaintext of a text sealed with the run's key and not seen before in this run.
  std::optional<std::string> open(const std::string& text) {
    auto plain = run_.sealer->open(text);
    if (!plain || !run_.nonces->first_use(nonce_of(text))) return std::nullopt;
    return plain;
  }

  bool send_lists(bool force = false) {
    for (const Json& message : {profiles_message(app_.hub->profiles()), sessions_message(app_.hub->sessions())}) {
      if (!queue(message, force)) return false;
    }
    return true;
  }

  /// False when the transport is gone. A message that finds the phone's queue full is not lost
  /// silently: the phone is brought up to date once it reads again.
  bool queue(const Json& message, bool force = false) {
    auto sealed = seal_for_phone(*run_.sealer, message);
    if (!sealed) return true;
    if (force) return link_.send_past_bound(std::move(*sealed)) != Queued::gone;
    const Queued queued = link_.send(std::move(*sealed));
    if (queued == Queued::full) resync_ = true;
    return queued != Queued::gone;
  }

  void loop() {
    while (!run_.shutdown->raised()) {
      while (auto text = link_.take_inbound()) {
        last_activity_ = Clock::now();
        if (auto plain = open(*text)) {
          if (auto message = inbound::read(*plain)) handle(*message);
        }
      }
      if (link_.inbound_closed()) return;
      if (!forward_broadcast()) return;
      give_back_when_idle();
      // A turn that ended on its byte budget left texts the phone has room for: no waiting.
      if (!turn_full_) wakeup_->wait_until(next_wake());
    }
  }

  /// Moves broadcast texts to the phone while its queue has room; false when the peer must end.
  bool forward_broadcast() {
    if (resync_ && link_.has_room() && !resync()) return false;
    std::size_t turn = 0;
    turn_full_ = false;
    while (link_.has_room()) {
      if (turn >= kBroadcastTurnBytes) {
        turn_full_ = true;
        break;
      }
      BroadcastRead read = run_.broadcast->read(position_, kBroadcastTurnBytes - turn);
      if (read.lagged) return resync();
      for (const BroadcastText& text : read.texts) {
        turn += text.sealed->size();
        if (link_.send(*text.sealed) == Queued::gone) return false;
      }
      if (read.closed) return false;
      if (read.texts.empty()) break;
    }
    return true;
  }

  /// After lost texts: fresh lists and each session's replay, then the stream from the position
  /// the replays reach, so the phone's bytes join without a gap or a repeat.
  bool resync() {
    resync_ = false;
    const auto replays = app_.hub->positioned_replays();
    if (!send_lists(true)) return false;
    for (const auto& replay : replays) {
      if (!queue(data_message("snapshot", replay.id, replay.data), true)) return false;
    }
    if (!replays.empty()) position_ = replays.front().position;
    else position_ = run_.broadcast->end();
    return true;
  }

  void handle(const inbound::Inbound& message) {
    std::visit([this](const auto& m) { act(m); }, message);
  }

  void act(const inbound::Input& m) {
    if (auto bytes = codec::base64_decode(m.data)) app_.write(m.id, *bytes);
  }
  void act(const inbound::Subscribe& m) {
    app_.spawn([&app = app_, id = m.id, link = link_, sealer = run_.sealer] { snapshot_task(app, id, link, sealer); });
  }
  void act(const inbound::NewTab& m) { app_.emit("remote://new-tab", m.profile); }
  void act(const inbound::SetProfile& m) {
    app_.emit("remote://set-profile", nlohmann::json{{"id", m.id}, {"profile", m.profile}});
  }
  void act(const inbound::Resize& m) {
    fitted_.insert(m.id);
    if (m.cols < kMinCols || m.rows < kMinRows) return;
    app_.resize(m.id, m.rows, m.cols);
    app_.emit("remote://resize", resize_notice(m.id, m.cols, m.rows));
  }
  void act(const inbound::RestoreSize& m) {
    fitted_.erase(m.id);
    restore_size(app_, m.id);
  }
  void act(const inbound::Ping&) {}

  void give_back_when_idle() {
    if (fitted_.empty() || Clock::now() < last_activity_ + app_.timings.idle_give_back) return;
    give_back_all();
  }

  void give_back_all() {
    for (const std::uint32_t id : fitted_) restore_size(app_, id);
    fitted_.clear();
  }

  Clock::time_point next_wake() const {
    auto wake = Clock::now() + app_.timings.longest_wait;
    if (!fitted_.empty()) wake = std::min(wake, last_activity_ + app_.timings.idle_give_back);
    return wake;
  }

  void end_steps() {
    give_back_all();
    app_.hub->client_leave(run_.generation, tell_count_);
  }

  RemoteApp& app_;
  PeerLink link_;
  const Run run_;
  const std::function<void(unsigned)> tell_count_ = [this](unsigned count) { app_.emit("remote://clients", count); };
  std::shared_ptr<Wakeup> wakeup_ = std::make_shared<Wakeup>();
  std::uint64_t position_ = 0;
  std::set<std::uint32_t> fitted_;
  Clock::time_point last_activity_ = Clock::now();
  bool resync_ = false;
  bool turn_full_ = false;
};

}  // namespace

void serve(RemoteApp& app, PeerLink link) {
  if (const auto run = app.hub->run()) serve(app, std::move(link), run->generation);
}

void serve(RemoteApp& app, PeerLink link, std::uint64_t generation) {
  auto run = app.hub->run();
  if (!run || run->generation != generation) return;
  Peer(app, std::move(link), std::move(*run)).serve();
}

void restore_size(RemoteApp& app, std::uint32_t id) {
  if (const auto size = app.hub->size_of(id)) app.resize(id, size->second, size->first);
  app.emit("remote://resize", resize_notice(id, 0, 0));
}

}  // namespace ormavel::remote::peer
