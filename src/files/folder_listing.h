#pragma once
// One folder's listing for the page's folder chooser, and the canonical form of a folder path.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "logs/outcome.h"

namespace ormavel::files {

struct DirEntry {
  std::string name;  ///< UTF-8, unreadable bytes as U+FFFD
  bool is_dir;
};

struct DirListing {
  std::string path;
  std::optional<std::string> parent;  ///< none for "/"
  std::vector<DirEntry> entries;      ///< folders first, then by lower-cased name; hidden names left out
};

/// The listing of the folder the text names (see user_path); links to folders count as folders.
[[nodiscard]] logs::Outcome<DirListing> list_dir(std::string_view text);

/// The canonical path the text names, else the text exactly as given.
[[nodiscard]] std::string real_path(std::string_view text);

}  // namespace ormavel::files
