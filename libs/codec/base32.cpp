/*
 * Encodes bytes as base32 by shifting them into a bit buffer and taking five bits at a time,
 * oldest first.
 */
#include "codec/base32.h"

#include <string_view>

namespace ormavel::codec {

std::string base32_encode_unpadded(std::span<const std::uint8_t> bytes) {
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string text;
  text.reserve((bytes.size() * 8 + 4) / 5);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (const std::uint8_t byte : bytes) {
    bits = (bits << 8) | byte;
    bit_count += 8;
    while (bit_count >= 5) {
      bit_count -= 5;
      text.push_back(alphabet[(bits >> bit_count) & 0x1f]);
    }
  }
  // For 0x66, M takes 01100 and the left-over 110 becomes 11000, Y.
  if (bit_count > 0) text.push_back(alphabet[(bits << (5 - bit_count)) & 0x1f]);
  return text;
}

}  // namespace ormavel::codec
