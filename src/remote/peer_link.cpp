/*
 * Carries sealed texts both ways between a transport and a peer loop through two queues in one
 * shared state under one mutex. Inbound texts wake the peer through its Wakeup; outbound texts
 * wake a transport blocked in take_outbound and also call the outbound signal. Either end marks
 * the state when it goes, after which the other side's queuing is refused.
 */
#include "remote/peer_link.h"

#include <condition_variable>
#include <limits>

namespace ormavel::remote {

namespace detail {
struct LinkState {
  mutable std::mutex mutex;
  std::condition_variable outbound_ready;
  std::deque<std::string> inbound;
  std::deque<std::string> outbound;
  std::size_t outbound_bytes = 0;
  std::size_t bound = kPeerQueueBytes;
  bool inbound_closed = false;
  bool outbound_closed = false;  ///< every peer-side copy is gone
  bool transport_gone = false;
  std::shared_ptr<Wakeup> wakeup;
  std::function<void()> outbound_signal;

  // The pointer is copied under the mutex and used after it, so the notified code can call into
  // the link without meeting a held lock, and the Wakeup lives through the call even if set_wakeup
  // replaces it.
  void wake_peer() {
    std::shared_ptr<Wakeup> w;
    {
      std::lock_guard lock(mutex);
      w = wakeup;
    }
    if (w) w->notify();
  }

  void signal_outbound() {
    std::function<void()> signal;
    {
      std::lock_guard lock(mutex);
      signal = outbound_signal;
    }
    if (signal) signal();
  }
};
}  // namespace detail

/// Lives as long as some copy of the peer's end: its end closes the outbound side.
struct PeerLink::Holder {
  std::shared_ptr<detail::LinkState> state;
  ~Holder() {
    {
      // The flag changes under the mutex so that a transport between testing its condition and
      // falling asleep cannot miss the notification.
      std::lock_guard lock(state->mutex);
      state->outbound_closed = true;
    }
    state->outbound_ready.notify_all();
    state->signal_outbound();
  }
};

std::optional<std::string> PeerLink::take_inbound() {
  auto& s = *holder_->state;
  std::lock_guard lock(s.mutex);
  if (s.inbound.empty()) return std::nullopt;
  std::string text = std::move(s.inbound.front());
  s.inbound.pop_front();
  return text;
}

bool PeerLink::inbound_closed() const {
  auto& s = *holder_->state;
  std::lock_guard lock(s.mutex);
  // Texts that arrived before the close are still handed out, so the peer ends only after the last
  // of them.
  return s.inbound_closed && s.inbound.empty();
}

// The bound is set in make_link before the link is shared and not changed later, so it is read
// here without the mutex.
Queued PeerLink::send(std::string sealed) { return queue(std::move(sealed), holder_->state->bound); }

Queued PeerLink::send_past_bound(std::string sealed) {
  return queue(std::move(sealed), std::numeric_limits<std::size_t>::max());
}

Queued PeerLink::queue(std::string sealed, std::size_t bound) {
  auto& s = *holder_->state;
  {
    std::lock_guard lock(s.mutex);
    if (s.transport_gone) return Queued::gone;
    // Tests what already waits, not the new text's size: with a bound of 100 and 99 bytes waiting,
    // a text of 50 is still taken.
    if (s.outbound_bytes >= bound) return Queued::full;
    s.outbound_bytes += sealed.size();
    s.outbound.push_back(std::move(sealed));
  }
  s.outbound_ready.notify_one();
  s.signal_outbound();
  return Queued::yes;
}

bool PeerLink::has_room() const {
  auto& s = *holder_->state;
  std::lock_guard lock(s.mutex);
  return s.outbound_bytes < s.bound;
}

void PeerLink::set_wakeup(std::shared_ptr<Wakeup> wakeup) {
  auto& s = *holder_->state;
  std::lock_guard lock(s.mutex);
  s.wakeup = std::move(wakeup);
}

TransportLink::~TransportLink() {
  // A moved-from end has no state and must not close the link its successor now holds.
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->transport_gone = true;
    state_->inbound_closed = true;
  }
  state_->wake_peer();
}

bool TransportLink::push_inbound(std::string sealed) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->outbound_closed) return false;
    state_->inbound.push_back(std::move(sealed));
  }
  state_->wake_peer();
  return true;
}

void TransportLink::close_inbound() {
  {
    std::lock_guard lock(state_->mutex);
    state_->inbound_closed = true;
  }
  state_->wake_peer();
}

std::optional<std::string> TransportLink::take_outbound(std::chrono::milliseconds timeout) {
  std::optional<std::string> text;
  bool was_full = false;
  {
    std::unique_lock lock(state_->mutex);
    state_->outbound_ready.wait_for(lock, timeout,
                                    [this] { return !state_->outbound.empty() || state_->outbound_closed; });
    if (state_->outbound.empty()) return std::nullopt;
    // The peer is woken only when this text takes the queue from its bound or above to below it.
    // With a bound of 100 and three texts of 50, going from 150 to 100 wakes nobody; going from
    // 100 to 50 does.
    was_full = state_->outbound_bytes >= state_->bound;
    text = std::move(state_->outbound.front());
    state_->outbound.pop_front();
    state_->outbound_bytes -= text->size();
    was_full = was_full && state_->outbound_bytes < state_->bound;
  }
  if (was_full) state_->wake_peer();
  return text;
}

std::size_t TransportLink::queued_bytes() const {
  std::lock_guard lock(state_->mutex);
  return state_->outbound_bytes;
}

bool TransportLink::outbound_closed() const {
  std::lock_guard lock(state_->mutex);
  return state_->outbound_closed && state_->outbound.empty();
}

void TransportLink::set_outbound_signal(std::function<void()> signal) {
  std::lock_guard lock(state_->mutex);
  state_->outbound_signal = std::move(signal);
}

LinkPair make_link(std::size_t queue_bytes) {
  auto state = std::make_shared<detail::LinkState>();
  state->bound = queue_bytes;
  LinkPair pair;
  pair.peer.holder_ = std::shared_ptr<PeerLink::Holder>(new PeerLink::Holder{state});
  pair.transport.state_ = std::move(state);
  return pair;
}

}  // namespace ormavel::remote
