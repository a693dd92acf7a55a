/*
 * Explains a refusal by repeating the decoder's checks from the outside in: length, symbols,
 * padding, then spare bits. Whatever passes the earlier checks is blamed on the next, so the
 * answer is right only for refused text.
 */
#include "pty/base64_fault.h"

#include <cstdio>

namespace ormavel::pty {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string describe_symbol(char c, std::size_t offset) {
  char text[64];
  // Without the cast a negative char would be sign-extended and print as 0xFFFFFFE9 instead of
  // 0xE9.
  std::snprintf(text, sizeof text, "symbol 0x%02X at offset %zu", static_cast<unsigned char>(c), offset);
  return text;
}

}  // namespace

std::string describe_base64_fault(std::string_view text) {
  if (text.size() % 4 != 0) return "invalid length " + std::to_string(text.size()) + " (not a multiple of 4)";
  // For text of "=" alone find_last_not_of gives npos, and adding 1 wraps to 0.
  const std::size_t data_end = text.find_last_not_of('=') + 1;
  const std::size_t padding = text.size() - data_end;
  for (std::size_t i = 0; i < data_end; ++i) {
    if (text[i] == '=') return "invalid padding at offset " + std::to_string(i);
    if (kAlphabet.find(text[i]) == std::string_view::npos) return "invalid " + describe_symbol(text[i], i);
  }
  if (padding > 2) return "invalid padding at offset " + std::to_string(data_end);
  // One "=" leaves 2 spare bits in the last symbol, two leave 4; canonical text keeps them zero.
  if (padding > 0) return "invalid last " + describe_symbol(text[data_end - 1], data_end - 1) + " (spare bits set)";
  return "invalid base64";
}

}  // namespace ormavel::pty
