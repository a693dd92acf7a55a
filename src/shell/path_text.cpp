/*
 * Replaces a leading tilde with HOME, read anew on each call.
 */
#include "shell/path_text.h"

#include <glib.h>

#include <cstdlib>

namespace ormavel::shell {

std::string expand_tilde(std::string_view text) {
  const char* home = std::getenv("HOME");
  // Checked up front, so an unusable HOME leaves even a lone tilde as typed.
  if (!home || !g_utf8_validate(home, -1, nullptr)) return std::string(text);
  if (text == "~") return home;
  if (text.starts_with("~/")) return std::string(home) + "/" + std::string(text.substr(2));
  return std::string(text);
}

}  // namespace ormavel::shell
