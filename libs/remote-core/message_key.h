#pragma once
// The sealing key both ends derive from the pairing token.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "remote-core/crypto_backend.h"

namespace ormavel_remote_core::crypto {

/// HKDF salt and info shared with the phone app. Frozen: changing either breaks every pairing.
inline constexpr std::string_view message_key_salt = "ormavel-remote-v1";
inline constexpr std::string_view message_key_info = "message-seal";
static_assert(message_key_salt.size() == 17 && message_key_info.size() == 12);

/// A 32-byte ChaCha20-Poly1305 key, wiped when destroyed so freed memory does not keep it.
class MessageKey {
 public:
  MessageKey(const MessageKey&) = default;
  MessageKey& operator=(const MessageKey&) = default;
  ~MessageKey();

  [[nodiscard]] std::span<const std::uint8_t, backend::key_size> bytes() const { return bytes_; }

 private:
  MessageKey() = default;
  friend MessageKey derive_message_key(std::string_view token);

  std::array<std::uint8_t, backend::key_size> bytes_{};
};

/// HKDF-SHA256 of the token without white space at either end, so a token read back with a stray
/// space or line end gives the same key.
[[nodiscard]] MessageKey derive_message_key(std::string_view token);

}  // namespace ormavel_remote_core::crypto
