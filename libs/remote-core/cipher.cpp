/*
 * Frames messages around the ChaCha20-Poly1305 primitives: seal writes nonce, ciphertext and tag
 * into one buffer, and open takes the same layout apart.
 */
#include "remote-core/cipher.h"

#include "remote-core/broken_invariant.h"

namespace ormavel_remote_core::crypto {

std::vector<std::uint8_t> Cipher::seal(std::span<const std::uint8_t> plaintext) const {
  // A random 96-bit nonce per message: nothing to count or remember across tasks and restarts.
  std::vector<std::uint8_t> sealed(plaintext.size() + sealed_overhead);
  // A view into the result, so the random bytes land in place. An empty plaintext still gives 12 +
  // 16 = 28 bytes.
  const auto nonce = std::span(sealed).first<backend::nonce_size>();
  backend::fill_public_random(nonce);
  if (!backend::chacha20_poly1305_seal(key_.bytes(), nonce, {}, plaintext,
                                       std::span(sealed).subspan(backend::nonce_size))) {
    broken_invariant("暗号化は失敗しない（鍵と nonce の長さは固定）");
  }
  return sealed;
}

bool Cipher::open(std::span<const std::uint8_t> sealed, std::span<std::uint8_t> plaintext) const {
  // The length test comes first: on a shorter buffer the subtraction would wrap and the nonce view
  // would be out of range.
  return sealed.size() >= sealed_overhead && plaintext.size() == sealed.size() - sealed_overhead &&
         backend::chacha20_poly1305_open(key_.bytes(), sealed.first<backend::nonce_size>(), {},
                                         sealed.subspan(backend::nonce_size), plaintext);
}

}  // namespace ormavel_remote_core::crypto
