#pragma once
// The phone's side of a link, for tests: seals and opens with its own OpenSSL calls (HKDF-SHA256
// with the published salt and info, ChaCha20-Poly1305 with a random nonce), not the host's code.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/testing/eventually.h"
#include "remote/peer_link.h"

namespace ormavel::remote::testing {

class PhoneClient {
 public:
  PhoneClient(std::string token, TransportLink transport) : key_(derive(token)), transport_(std::move(transport)) {}

  [[nodiscard]] std::string seal(const std::string& plaintext) const;
  [[nodiscard]] std::optional<std::string> open(const std::string& sealed) const;

  /// Seals and sends; returns the sealed text (to send again in a replay test).
  std::string say(const nlohmann::json& message);
  void say_raw(std::string sealed) { transport_.push_inbound(std::move(sealed)); }
  void hang_up() { transport_.close_inbound(); }

  /// The next message (opened and parsed), waiting up to timeout.
  [[nodiscard]] std::optional<nlohmann::json> next(std::chrono::milliseconds timeout = base::testing::kHungAfter);
  /// Reads until a message of that type arrives (others are kept in seen()).
  [[nodiscard]] std::optional<nlohmann::json> next_of(const std::string& type,
                                                      std::chrono::milliseconds timeout = base::testing::kHungAfter);
  [[nodiscard]] const std::vector<nlohmann::json>& seen() const { return seen_; }
  [[nodiscard]] TransportLink& transport() { return transport_; }

 private:
  static std::vector<unsigned char> derive(const std::string& token);

  std::vector<unsigned char> key_;
  TransportLink transport_;
  std::vector<nlohmann::json> seen_;
};

}  // namespace ormavel::remote::testing
