#pragma once
// The local network server of one run: TLS WebSocket only (the pairing token rides in the
// handshake), one sealed text per frame, each phone handed to a peer loop. Beast stays inside
// lan_server.cpp.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "remote/peer_link.h"
#include "remote/tls_identity.h"

namespace ormavel::remote {

struct LanSettings {
  std::string bind_address = "0.0.0.0";
  /// Tried first (phones know it from the pairing link); 0 or taken: the system picks one.
  std::uint16_t preferred_port = 0;
  /// For the TLS and WebSocket handshakes together, and for the closing handshake.
  std::chrono::milliseconds handshake_deadline{10000};
  /// Connections still in their handshake; a newcomer beyond it pushes out the oldest idle one.
  std::size_t max_in_handshake = 16;
  std::size_t read_message_max = 4 * 1024 * 1024;
};

class LanServer {
 public:
  /// A phone past its handshake: the peer loop's end of its link.
  using OnPhone = std::function<void(PeerLink)>;

  /// Opens the listener; nothing is served until run. "待ち受け開始に失敗: …" or "ポート取得に失敗: …".
  [[nodiscard]] static std::variant<std::shared_ptr<LanServer>, std::string> open(
      const LanSettings& settings, const tls::Certificate& certificate, std::string token, OnPhone on_phone);
  ~LanServer();

  [[nodiscard]] std::uint16_t port() const { return port_; }
  /// Serves on the calling thread until the listener is closed and every connection has ended.
  void run();
  /// Closes the listener and every connection still in its handshake; phones already handed over
  /// end through their peer loops. Returns once the listener is closed.
  void stop();
  /// Ends everything at once (the program is ending).
  void abort();
  /// Accepts that failed so far (descriptors exhausted and the like).
  [[nodiscard]] unsigned accept_failures() const;
  /// For tests: while set, every accept fails at once as it does with no descriptor left,
  /// without starving the rest of the process.
  void set_out_of_descriptors_for_test(bool out);

 private:
  struct Impl;
  explicit LanServer(std::unique_ptr<Impl> impl, std::uint16_t port);
  std::unique_ptr<Impl> impl_;
  std::uint16_t port_;
};

}  // namespace ormavel::remote
