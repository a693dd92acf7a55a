#pragma once
// Sealed texts exchanged with the phone: base64 of nonce ‖ ciphertext ‖ tag under the pairing's key.
#include <optional>
#include <string>
#include <string_view>

#include "remote-core/cipher.h"

namespace ormavel_remote_core::crypto {

/// Read-only after creation; one instance may serve every task of a pairing at once.
class Sealer {
 public:
  /// Derives the key from the pairing token (surrounding white space ignored). Never fails.
  [[nodiscard]] static Sealer from_token(std::string_view token);

  /// Standard padded base64 of a freshly sealed UTF-8 text.
  [[nodiscard]] std::string seal(std::string_view plaintext) const;

  /// The text sealed under this key, or nothing for anything else: bad or non-canonical base64,
  /// a short payload, a wrong key, altered bytes, a plaintext that is not UTF-8. Surrounding white
  /// space is ignored.
  [[nodiscard]] std::optional<std::string> open(std::string_view sealed) const;

 private:
  explicit Sealer(Cipher cipher) : cipher_(std::move(cipher)) {}

  Cipher cipher_;
};

}  // namespace ormavel_remote_core::crypto
