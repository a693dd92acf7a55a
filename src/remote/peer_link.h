#pragma once
// The link between a transport and the peer loop of one phone: sealed texts in, sealed texts out.
// The transport is the only thing that touches the network; the peer loop reads and writes here.
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "remote/wakeup.h"

namespace ormavel::remote {

/// Bytes that may wait toward one phone; a phone that reads no more holds at most this much.
inline constexpr std::size_t kPeerQueueBytes = 4 * 1024 * 1024;

namespace detail {
struct LinkState;
}
struct LinkPair;
LinkPair make_link(std::size_t queue_bytes);

enum class Queued { yes, full, gone };

/// The peer loop's end. Copies share the link; the transport sees the outbound side closed once
/// every copy is gone (the loop and its snapshot tasks).
class PeerLink {
 public:
  /// The next text from the phone, if any arrived.
  [[nodiscard]] std::optional<std::string> take_inbound();
  /// The transport dropped its side: no more texts will come.
  [[nodiscard]] bool inbound_closed() const;
  /// Queues a sealed text toward the phone; full when the link's bound is already reached.
  Queued send(std::string sealed);
  /// Queues even over the bound: for the few texts that bring a lagging phone up to date.
  Queued send_past_bound(std::string sealed);
  /// Room below the link's bound.
  [[nodiscard]] bool has_room() const;
  /// Woken when a text arrives, the inbound side closes or the phone's queue drains below its bound.
  void set_wakeup(std::shared_ptr<Wakeup> wakeup);

 private:
  friend LinkPair make_link(std::size_t queue_bytes);
  struct Holder;
  Queued queue(std::string sealed, std::size_t bound);
  std::shared_ptr<Holder> holder_;
};

/// The transport's end.
class TransportLink {
 public:
  ~TransportLink();
  TransportLink(TransportLink&&) = default;
  TransportLink& operator=(TransportLink&&) = default;

  /// A text frame from the phone; false once the peer has ended.
  bool push_inbound(std::string sealed);
  /// The phone is gone.
  void close_inbound();
  /// The next text toward the phone, waiting up to timeout; none on timeout or once closed and empty.
  [[nodiscard]] std::optional<std::string> take_outbound(std::chrono::milliseconds timeout);
  /// Bytes waiting toward the phone.
  [[nodiscard]] std::size_t queued_bytes() const;
  /// The peer loop and all its tasks have ended and everything was taken.
  [[nodiscard]] bool outbound_closed() const;
  /// Called, on the queuing thread, after each text queued toward the phone and when the peer's
  /// side closes: lets a transport that cannot block wait for texts.
  void set_outbound_signal(std::function<void()> signal);

 private:
  friend struct LinkPair;
  friend LinkPair make_link(std::size_t queue_bytes);
  TransportLink() = default;
  std::shared_ptr<detail::LinkState> state_;
};

struct LinkPair {
  PeerLink peer;
  TransportLink transport;
};

/// queue_bytes bounds what may wait toward the phone (one text may cross it).
[[nodiscard]] LinkPair make_link(std::size_t queue_bytes = kPeerQueueBytes);

}  // namespace ormavel::remote
