/*
 * Cleans up the catalog's family names for the settings list.
 */
#include "shell/monospace_fonts.h"

#include <set>

#include "codec/utf8.h"
#include "shell/path_text.h"

namespace ormavel::shell {

std::vector<std::string> monospace_fonts(platform::FontCatalog& catalog) {
  // The set both drops duplicates and sorts by byte; names are trimmed before insertion so padded
  // copies merge.
  std::set<std::string> names;
  for (const std::string& family : catalog.monospace_family_names()) {
    const std::string_view name = codec::trim_white_space(family);
    if (!name.empty() && !name.starts_with('.')) names.emplace(name);
  }
  return {names.begin(), names.end()};
}

}  // namespace ormavel::shell
