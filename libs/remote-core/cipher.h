#pragma once
// ChaCha20-Poly1305 under one message key, in the wire layout nonce ‖ ciphertext ‖ tag.
#include <cstdint>
#include <span>
#include <vector>

#include "remote-core/crypto_backend.h"
#include "remote-core/message_key.h"

namespace ormavel_remote_core::crypto {

/// Bytes a sealed message adds to its plaintext: the nonce in front, the tag behind.
inline constexpr std::size_t sealed_overhead = backend::nonce_size + backend::tag_size;

class Cipher {
 public:
  explicit Cipher(MessageKey key) : key_(std::move(key)) {}

  /// A fresh random nonce, the ciphertext and the tag. No associated data.
  [[nodiscard]] std::vector<std::uint8_t> seal(std::span<const std::uint8_t> plaintext) const;

  /// Verifies a sealed buffer and decrypts it into plaintext, which must be sealed_overhead bytes
  /// shorter (the caller owns the buffer, so a text needs no copy). False when the sizes do not fit
  /// or verification fails.
  [[nodiscard]] bool open(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plaintext) const;

 private:
  MessageKey key_;
};

}  // namespace ormavel_remote_core::crypto
