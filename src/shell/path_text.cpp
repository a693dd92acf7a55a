#include "shell/path_text.h"

#include <glib.h>

#include <cstdlib>

namespace ormavel::shell {
namespace {

// The code points with the Unicode White_Space property, encoded in UTF-8.
constexpr std::string_view kWhiteSpace[] = {
    "\t", "\n", "\v", "\f", "\r", " ",
    "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80",
    "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85",
    "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
    "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80",
};

template <typename Matches, typename Drop>
void strip(std::string_view& text, Matches matches, Drop drop) {
  for (bool dropped = true; dropped && !text.empty();) {
    dropped = false;
    for (std::string_view space : kWhiteSpace) {
      if (!matches(text, space)) continue;
      drop(text, space.size());
      dropped = true;
      break;
    }
  }
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  strip(text, [](std::string_view t, std::string_view s) { return t.starts_with(s); },
        [](std::string_view& t, std::size_t n) { t.remove_prefix(n); });
  strip(text, [](std::string_view t, std::string_view s) { return t.ends_with(s); },
        [](std::string_view& t, std::size_t n) { t.remove_suffix(n); });
  return text;
}

std::string expand_tilde(std::string_view text) {
  const char* home = std::getenv("HOME");
  if (!home || !g_utf8_validate(home, -1, nullptr)) return std::string(text);
  if (text == "~") return home;
  if (text.starts_with("~/")) return std::string(home) + "/" + std::string(text.substr(2));
  return std::string(text);
}

}  // namespace ormavel::shell
