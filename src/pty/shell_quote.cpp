/*
 * Picks the first form that carries a word intact: unchanged, then $'…', then single quotes. The
 * escape test must precede the single quotes, which would pass control bytes through raw. Both the
 * test and the escaping step through the word with the same decoder, so they agree on which bytes
 * need \xHH.
 */
#include "pty/shell_quote.h"

#include <algorithm>
#include <cstdio>

#include "logs/utf8.h"

namespace ormavel::pty {
namespace {

bool is_control(char32_t cp) { return cp < 0x20 || cp == 0x7f; }

/// Whether the word needs $'…': a control character or a byte that is not UTF-8.
bool needs_escapes(std::string_view word) {
  for (std::size_t i = 0; i < word.size();) {
    const auto c = logs::utf8::decode_at(word, i);
    if (c.cp == logs::utf8::kInvalid || is_control(c.cp)) return true;
    i += c.size;
  }
  return false;
}

std::string escaped(std::string_view word) {
  std::string out = "$'";
  for (std::size_t i = 0; i < word.size();) {
    const auto c = logs::utf8::decode_at(word, i);
    if (c.cp == logs::utf8::kInvalid || is_control(c.cp)) {
      char hex[5];
      // Always two digits, so a following hex digit is not drawn into the escape: "a\rb" becomes
      // $'a\x0db'. The buffer holds these four characters and the terminator.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(word[i]));
      out += hex;
    } else if (c.cp == '\'' || c.cp == '\\') {
      out += '\\';
      out += static_cast<char>(c.cp);
    } else {
      out += word.substr(i, c.size);
    }
    i += c.size;
  }
  return out + "'";
}

}  // namespace

std::string shell_quote(std::string_view word) {
  // all_of is true for an empty range, so emptiness is tested first: unquoted, an empty word would
  // vanish from the command line.
  const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
  });
  if (plain) return std::string(word);
  if (needs_escapes(word)) return escaped(word);
  std::string quoted = "'";
  for (const char c : word) {
    // Nothing can be escaped inside single quotes, so the quote is closed, an escaped one added
    // and a new one opened: it's becomes 'it'\''s'.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

}  // namespace ormavel::pty
