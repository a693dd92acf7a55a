/*
 * Turns a name of unknown content into a single file name: unwanted characters are replaced, the
 * ends trimmed and the length cut by characters, then a prefix is added and the whole cut by
 * bytes.
 */
#include "files/drop_names.h"

#include "codec/utf8.h"
#include "logs/utf8.h"

namespace ormavel::files {
namespace {

// Both limits are needed: 120 characters of three bytes each make 360 bytes.
constexpr std::size_t kMaxCharacters = 120;
constexpr std::size_t kMaxNameBytes = 255;

bool becomes_dash(char32_t c) {
  return c == '/' || c == ':' || c == '\\' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

/// The longest start of text that is at most limit bytes and ends on a character boundary.
std::string_view cut_bytes(std::string_view text, std::size_t limit) {
  // With a limit of 4 and two three-byte characters, end reaches 3; the next step would be 6, so 3
  // bytes are kept.
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + logs::utf8::decode_at(text, end).size;
    if (next > limit) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

std::string clean_drop_name(std::string_view name) {
  const std::string text = logs::utf8::lossy(name);
  std::string replaced;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = logs::utf8::decode_at(text, i);
    if (becomes_dash(c.cp))
      replaced += '-';
    else
      replaced.append(text, i, c.size);
    i += c.size;
  }
  std::string_view clean = codec::trim_white_space(replaced);
  while (!clean.empty() && clean.front() == '.') clean.remove_prefix(1);
  while (!clean.empty() && clean.back() == '.') clean.remove_suffix(1);
  // Names made only of dots end up here, so "." and ".." are never returned.
  if (clean.empty()) return "drop.png";
  std::size_t end = 0;
  for (std::size_t count = 0; end < clean.size() && count < kMaxCharacters; ++count)
    end += logs::utf8::decode_at(clean, end).size;
  return std::string(clean.substr(0, end));
}

std::string drop_file_name(const std::string& prefix, std::string_view clean) {
  // The subtraction is unsigned, so prefix must not exceed 255 bytes; a 14-byte prefix leaves 241
  // for clean.
  return prefix + std::string(cut_bytes(clean, kMaxNameBytes - prefix.size()));
}

}  // namespace ormavel::files
