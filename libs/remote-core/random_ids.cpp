/*
 * Draws random bytes and maps them to text: tokens by rejection sampling over the alphabet, room
 * ids by base32.
 */
#include "remote-core/random_ids.h"

#include <array>
#include <cstdint>

#include "codec/base32.h"
#include "remote-core/crypto_backend.h"

namespace ormavel_remote_core::crypto {

std::string new_token() {
  // Bytes from 248 up would favour the first 8 characters (256 = 4 x 62 + 8): draw those again.
  constexpr unsigned unbiased_limit = 256 / token_alphabet.size() * token_alphabet.size();
  std::string token;
  token.reserve(token_length);
  std::array<std::uint8_t, token_length> draws;
  // One batch is often not enough: 8 of 256 byte values are rejected, about one draw in 32, so the
  // loop fetches further batches until the token is full.
  while (token.size() < token_length) {
    backend::fill_random(draws);
    for (const std::uint8_t draw : draws) {
      // The length test discards what is left of a later batch. An accepted draw of 247 gives 247
      // % 62 = 61, the last character.
      if (draw < unbiased_limit && token.size() < token_length)
        token.push_back(token_alphabet[draw % token_alphabet.size()]);
    }
  }
  return token;
}

std::string new_room_id() {
  std::array<std::uint8_t, 16> bytes;
  backend::fill_random(bytes);
  std::string room = ormavel::codec::base32_encode_unpadded(bytes);
  for (char& c : room) {
    // Only letters change; the digits 2-7 pass as they are.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return room;
}

}  // namespace ormavel_remote_core::crypto
