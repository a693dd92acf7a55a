#include "logs/utf8.h"

#include <cstdint>
#include <cstring>

namespace ormavel::logs::utf8 {
namespace {

/// Bytes of the well-formed prefix at i: the whole sequence when complete, else the
/// maximal subpart that a decoder replaces by one U+FFFD (at least 1).
struct Prefix {
  std::size_t size;
  bool complete;
};

Prefix well_formed_prefix(std::string_view s, std::size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return {1, true};
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) need = 2;
  else if (b0 == 0xE0) need = 3, lo = 0xA0;
  else if (b0 >= 0xE1 && b0 <= 0xEC) need = 3;
  else if (b0 == 0xED) need = 3, hi = 0x9F;
  else if (b0 >= 0xEE && b0 <= 0xEF) need = 3;
  else if (b0 == 0xF0) need = 4, lo = 0x90;
  else if (b0 >= 0xF1 && b0 <= 0xF3) need = 4;
  else if (b0 == 0xF4) need = 4, hi = 0x8F;
  else return {1, false};
  std::size_t n = 1;
  for (; n < need && i + n < s.size(); ++n) {
    const auto b = static_cast<unsigned char>(s[i + n]);
    const bool fits = n == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xBF);
    if (!fits) break;
  }
  return {n, n == need};
}

char32_t code_point(std::string_view s, std::size_t i, std::size_t size) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (size == 1) return b0;
  char32_t cp = b0 & (0x7F >> size);
  for (std::size_t k = 1; k < size; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  return cp;
}

}  // namespace

Char decode_at(std::string_view s, std::size_t i) {
  const Prefix p = well_formed_prefix(s, i);
  if (!p.complete) return {kInvalid, 1};
  return {code_point(s, i, p.size), p.size};
}

Char decode_before(std::string_view s, std::size_t end) {
  if (static_cast<unsigned char>(s[end - 1]) < 0x80) return {static_cast<unsigned char>(s[end - 1]), 1};
  // A character is at most 4 bytes; take the earliest start whose sequence ends exactly at end.
  for (std::size_t back = end < 4 ? end : 4; back > 1; --back) {
    const std::size_t start = end - back;
    const Prefix p = well_formed_prefix(s, start);
    if (p.complete && p.size == back) return {code_point(s, start, back), back};
  }
  const Prefix p = well_formed_prefix(s, end - 1);
  return {p.complete ? code_point(s, end - 1, 1) : kInvalid, 1};
}

void append_lossy(std::string_view s, std::string& out) {
  std::size_t run = 0;  // start of the pending well-formed run
  for (std::size_t i = 0; i < s.size();) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
      continue;
    }
    const Prefix p = well_formed_prefix(s, i);
    if (p.complete) {
      i += p.size;
      continue;
    }
    out.append(s.substr(run, i - run));
    out.append("\xEF\xBF\xBD");
    i += p.size;
    run = i;
  }
  out.append(s.substr(run));
}

std::string lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  append_lossy(s, out);
  return out;
}

std::size_t incomplete_tail(std::string_view s) {
  for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
    const std::size_t start = s.size() - back;
    const auto b0 = static_cast<unsigned char>(s[start]);
    if ((b0 & 0xC0) == 0x80) continue;  // a continuation byte: its lead is further back
    if (b0 < 0xC2 || b0 > 0xF4) return 0;
    const Prefix p = well_formed_prefix(s, start);
    return !p.complete && start + p.size == s.size() ? back : 0;
  }
  return 0;
}

bool has_at_least(std::string_view s, std::size_t n) {
  // Counts lead bytes, so s must be well-formed.
  if (s.size() < n) return false;  // every character takes a byte at least
  if (s.size() >= 4 * n) return true;  // and at most four
  std::size_t count = 0;
  for (const char c : s) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++count >= n) return true;
  }
  return count >= n;
}

bool is_white_space(char32_t c) {
  if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  if (c < 0x85) return false;
  return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
         c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_end(std::string_view s) {
  while (!s.empty()) {
    const Char c = decode_before(s, s.size());
    if (!is_white_space(c.cp)) break;
    s.remove_suffix(c.size);
  }
  return s;
}

}  // namespace ormavel::logs::utf8
