/*
 * Wraps the byte cipher for text: sealing encrypts and then encodes as base64, opening undoes both
 * in reverse. Opening checks the encoding and the length before it decrypts, and the text only
 * after authentication, and every failure gives the same empty result.
 */
#include "remote-core/sealer.h"

#include <memory>

#include "codec/base64.h"
#include "codec/utf8.h"

namespace ormavel_remote_core::crypto {

Sealer Sealer::from_token(std::string_view token) { return Sealer(Cipher(derive_message_key(token))); }

std::string Sealer::seal(std::string_view plaintext) const {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size());
  return ormavel::codec::base64_encode(cipher_.seal(bytes));
}

std::optional<std::string> Sealer::open(std::string_view sealed) const {
  const std::string_view text = ormavel::codec::trim_white_space(sealed);
  const auto size = ormavel::codec::base64_decoded_size(text);
  // The length check must come before the subtraction below, which would wrap around for a shorter
  // payload. A payload of exactly the overhead is valid and opens to an empty text.
  if (!size || *size < sealed_overhead) return std::nullopt;
  // Uninitialised: the decoder writes every byte, and clearing a long message first costs time.
  const auto payload = std::make_unique_for_overwrite<std::uint8_t[]>(*size);
  if (!ormavel::codec::base64_decode_into(text, {payload.get(), *size})) return std::nullopt;
  std::string plaintext(*size - sealed_overhead, '\0');
  // Decrypts straight into the string, which was sized beforehand to the payload without its
  // overhead.
  if (!cipher_.open({payload.get(), *size}, {reinterpret_cast<std::uint8_t*>(plaintext.data()), plaintext.size()})) {
    return std::nullopt;
  }
  // Authentic bytes can still be invalid text, so this check remains necessary after a successful
  // open.
  if (!ormavel::codec::is_valid_utf8(plaintext)) return std::nullopt;
  return plaintext;
}

}  // namespace ormavel_remote_core::crypto
