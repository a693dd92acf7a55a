#pragma once
// The host's one connection to the relay service: phones that are not on this network reach the
// run through it. Each phone the relay announces gets a peer loop of its own; the link only
// carries sealed texts and never opens one.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "remote/hub.h"
#include "remote/peer_link.h"
#include "remote/remote_app.h"

namespace ormavel::remote::relay {

struct RelayTimings {
  std::chrono::milliseconds first_backoff{1000};
  std::chrono::milliseconds longest_backoff{60000};
  /// A ping goes out this long after the connection opened and after each ping; two periods
  /// without a pong count as a lost connection.
  std::chrono::milliseconds ping_period{25000};
  /// TCP, TLS and WebSocket handshakes of one attempt together.
  std::chrono::milliseconds attempt_deadline{30000};
  /// For the relay's answer to our close frame, and for a write still under way at the end.
  std::chrono::milliseconds close_wait{5000};
};

struct RelayTarget {
  /// ws:// is taken only when every address of its host is a loopback one: the host key rides in
  /// the query.
  std::string host_url;
  /// Certificates that a wss relay must chain to; empty: the system's store.
  std::string ca_file;
};

/// The relay base of this program: a test run may name its own (ws:// on loopback allowed);
/// otherwise the configured relay.
[[nodiscard]] std::string base_url();
/// Whether the host will connect to this relay base: wss, or ws whose host has only loopback
/// addresses (the host key rides in the query). A refused base stays out of the pairing link.
[[nodiscard]] bool accepts(std::string_view base);
/// The room's host URL on base_url(), with the CA a test run names. A test build connects only to
/// the relay its test names (none: no URL).
[[nodiscard]] RelayTarget target_for(std::string_view room, std::string_view host_key);

/// Runs on the calling thread until run's signal is raised: connects, serves the relay's phones
/// with serve_peer, reconnects after a growing wait. The relay flag and "remote://relay" follow
/// the connection only while run is the current one.
void run(RemoteApp& app, const Run& run, const RelayTarget& target, const std::function<void(PeerLink)>& serve_peer,
         const RelayTimings& timings = {});

}  // namespace ormavel::remote::relay
