/*
 * Turns outside text into file-name parts. safe_name replaces, then trims, then cuts, in that
 * order, so trimmed characters never count toward the limit; screen_key drops what it does not
 * allow and measures only what is left.
 */
#include "logs/safe_name.h"

#include "logs/utf8.h"

namespace ormavel::logs {
namespace {

constexpr std::size_t kMaxNameChars = 64;
constexpr std::size_t kMaxKeyChars = 128;

bool becomes_underscore(char32_t c) {
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || utf8::is_white_space(c) || c == '/' || c == ':' || c == '\\';
}

}  // namespace

std::string safe_name(std::string_view name) {
  std::string replaced;
  replaced.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const utf8::Char c = utf8::decode_at(name, i);
    // Bytes that do not decode are copied through unchanged, not replaced.
    if (c.cp != utf8::kInvalid && becomes_underscore(c.cp)) replaced += '_';
    else replaced.append(name.substr(i, c.size));
    i += c.size;
  }
  const auto first = replaced.find_first_not_of("_.");
  if (first == std::string::npos) return "terminal";
  const auto last = replaced.find_last_not_of("_.");
  const std::string_view kept = std::string_view(replaced).substr(first, last - first + 1);

  std::size_t end = 0;
  // Steps over whole characters, so the cut never splits one: 70 times あ (3 bytes each) is cut at
  // byte 192.
  for (std::size_t chars = 0; end < kept.size() && chars < kMaxNameChars; ++chars) end += utf8::decode_at(kept, end).size;
  return std::string(kept.substr(0, end));
}

std::optional<std::string> screen_key(std::string_view key) {
  std::string kept;
  for (const char c : key) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (allowed) kept += c;
  }
  if (kept.empty() || kept.size() > kMaxKeyChars) return std::nullopt;
  return kept;
}

}  // namespace ormavel::logs
