#include "remote-core/sealer.h"

#include "codec/base64.h"
#include "remote-core/utf8_text.h"

namespace ormavel_remote_core::crypto {

Sealer Sealer::from_token(std::string_view token) { return Sealer(Cipher(derive_message_key(token))); }

std::string Sealer::seal(std::string_view plaintext) const {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(plaintext.data()), plaintext.size());
  return ormavel::codec::base64_encode(cipher_.seal(bytes));
}

std::optional<std::string> Sealer::open(std::string_view sealed) const {
  const auto bytes = ormavel::codec::base64_decode(trim_white_space(sealed));
  if (!bytes) return std::nullopt;
  const auto plaintext = cipher_.open(*bytes);
  if (!plaintext) return std::nullopt;
  std::string text(plaintext->begin(), plaintext->end());
  if (!is_valid_utf8(text)) return std::nullopt;
  return text;
}

}  // namespace ormavel_remote_core::crypto
