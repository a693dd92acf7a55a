/*
 * Trims the target, expands its tilde and passes it to the opener, turning failures into messages
 * for the page.
 */
#include "shell/open_external.h"

#include "codec/utf8.h"
#include "shell/path_text.h"

namespace ormavel::shell {

std::optional<std::string> open_external(std::string_view target, platform::Opener& opener) {
  const std::string_view trimmed = codec::trim_white_space(target);
  if (trimmed.empty()) return "対象が空です";
  if (auto error = opener.open(expand_tilde(trimmed))) return "open失敗: " + *error;
  return std::nullopt;
}

}  // namespace ormavel::shell
