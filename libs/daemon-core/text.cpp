/*
 * Decodes UTF-8 one code point at a time, and both public functions rest on that decoder.
 * Validation walks forward until a malformed sequence; trimming decodes at the front, then steps
 * back from the end to find where the last character starts.
 */
#include "daemon-core/text.h"

#include <cstdint>

namespace ormavel::daemon_core {
namespace {

// Lies above U+10FFFF, so it equals no decoded character, and it is not white space, so trimming
// stops at malformed bytes.
constexpr char32_t kMalformed = 0xFFFFFFFF;

// Decodes the code point starting at text[pos]; `length` receives its byte count.
char32_t decode_at(std::string_view text, std::size_t pos, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(pos);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t extra = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return kMalformed;
  }
  // pos + extra is the index of the last byte needed. A lone 0xC3 at position 0 needs index 1 of a
  // text of size 1 and is malformed.
  if (pos + extra >= text.size()) return kMalformed;
  for (std::size_t i = 1; i <= extra; ++i) {
    const std::uint8_t next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return kMalformed;
    cp = (cp << 6) | (next & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte form must
  // reach.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kMalformed;
  length = extra + 1;
  return cp;
}

bool is_white_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F ||
         cp == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0, length = 0; pos < text.size(); pos += length) {
    if (decode_at(text, pos, length) == kMalformed) return false;
  }
  return true;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t length = 0;
  while (!text.empty() && is_white_space(decode_at(text, 0, length))) text.remove_prefix(length);
  while (!text.empty()) {
    // U+3000 is E3 80 80, so start moves back two bytes to E3.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    const char32_t cp = decode_at(text, start, length);
    // A sequence that does not reach exactly to the end is malformed, and the tail stays.
    if (start + length != text.size() || !is_white_space(cp)) break;
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace ormavel::daemon_core
